#pragma once

// Where a download is written until it is complete: a hidden folder of the shell's own in the
// user's download folder, and what becomes of those a run left behind.
#include <string>

#include "webshell/base/result.hpp"
#include "webshell/base/unique_fd.hpp"

namespace webshell::detail::download {

// A folder of the shell's own inside the download folder (".download-XXXXXX", open to the user
// alone), where the engine writes one download and its working files: whatever names lie in
// the download folder, the engine touches none of them. Being inside it, the folder is on the
// same file system, so the finished file moves out at once. While `lock` is open the folder is
// locked, and so is known to be in use, by this copy of the shell or any other.
struct StagingFolder {
  std::string path;
  UniqueFd lock;
};

// A new staging folder inside `folder`, or why none could be made.
Result<StagingFolder> make_staging_folder(const std::string& folder);

// Removes a staging folder and what the engine left in it.
void remove_staging_folder(const std::string& staging);

// Removes the staging folders that runs which ended without their clean-up (a crash, a kill,
// the machine going down) left in `folder`, with the engine's working files in them. Only
// what is surely such a folder goes: a folder (never a link) of this user's, named as the
// shell names them, open to the user alone, holding files and no folder, and not locked, so
// that a download another copy of the shell is writing now stays. Fails, naming it, for a
// leftover that could not be removed.
Status remove_leftover_staging_folders(const std::string& folder);

}  // namespace webshell::detail::download
