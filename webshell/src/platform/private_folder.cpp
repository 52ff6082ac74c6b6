#include "platform/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "webshell/base/unique_fd.hpp"

namespace webshell::detail {
namespace {

Error failure(const std::string& what, const std::string& path) {
  return Error{"cannot " + what + " " + path + ": " + std::strerror(errno)};
}

// Checks that `fd` (opened from `path`) is this user's, and sets its rights to `mode`. Opening
// a folder has made sure it is one; a file may still be a pipe or a device.
Status narrow(int fd, const std::string& path, mode_t mode) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failure("inspect", path);
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return Error{path + " is not a regular file"};
  if (st.st_uid != ::geteuid()) return Error{path + " belongs to another user"};
  if ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) return failure("restrict the rights of", path);
  return {};
}

}  // namespace

Status make_missing_folders(const std::string& path) {
  std::filesystem::path so_far;
  for (const std::filesystem::path& part : std::filesystem::path(path)) {
    so_far /= part;
    // The umask may take the owner's own rights away from a new folder: they are set again.
    if (::mkdir(so_far.c_str(), 0700) == 0) {
      if (::chmod(so_far.c_str(), 0700) != 0) return failure("set the rights of", so_far.string());
    } else if (errno != EEXIST) {
      return failure("create", so_far.string());
    }
  }
  return {};
}

Status make_private_folder(const std::string& path, WiderRights existing) {
  if (Status made = make_missing_folders(path); !made.ok()) return made;
  const int no_link = existing == WiderRights::refuse ? O_NOFOLLOW : 0;
  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | no_link));
  if (!folder) return failure("open", path);
  if (existing == WiderRights::refuse) {
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0) return failure("inspect", path);
    if ((st.st_mode & 0077) != 0) return Error{path + " may be entered by other users"};
  }
  return narrow(folder.get(), path, 0700);
}

Status make_private_file(const std::string& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600));
  if (!file) return failure("open", path);
  return narrow(file.get(), path, 0600);
}

}  // namespace webshell::detail
