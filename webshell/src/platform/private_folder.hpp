#pragma once

// The website data holds the user's signed-in sessions: where home folders can be entered
// by other users, folders made under the usual umask (0755) would let them copy it.
#include <string>

#include "webshell/base/result.hpp"

namespace webshell::detail {

// What becomes of a folder that exists already with rights for others.
enum class WiderRights {
  // Narrowed to the owner's: the user's own data. A symbolic link is followed, so a folder
  // the user moved elsewhere is narrowed where it is.
  narrow,
  // Refused, and so is a symbolic link: a meeting point that another user could have made
  // first to listen in.
  refuse,
};

// Makes each folder of `path` that is missing, `path` itself included, one that only its owner
// may enter (0700), whatever the umask: the base-directory rules ask that of folders made for
// the user. Folders that exist are left as they are, rights and all. Fails when one cannot be
// made (a file in its place, a parent that cannot be written).
Status make_missing_folders(const std::string& path);

// Makes `path` a folder that only its owner may enter (0700), whatever the umask: created so
// when missing, with each missing parent 0700 too (make_missing_folders); an existing one is
// treated as `existing` says. Fails when `path` is not a folder, belongs to another user or
// cannot be changed.
Status make_private_folder(const std::string& path, WiderRights existing);

// Makes `path` a file that only its owner may read or write (0600): created empty when
// missing, narrowed when it exists with other rights. Fails like make_private_folder.
Status make_private_file(const std::string& path);

}  // namespace webshell::detail
