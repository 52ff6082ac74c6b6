#include "platform/download_staging.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace webshell::detail::download {
namespace {

constexpr std::string_view PREFIX = ".download-";
constexpr std::size_t UNIQUE_CHARS = 6;  // the letters and digits mkdtemp puts in place of XXXXXX

Error failure(const std::string& what, const std::string& path) {
  return Error{"cannot " + what + " " + path + ": " + std::strerror(errno)};
}

bool named_as_staging(std::string_view name) {
  if (!name.starts_with(PREFIX) || name.size() != PREFIX.size() + UNIQUE_CHARS) return false;
  for (char c : name.substr(PREFIX.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// The names in the open folder `fd`, but "." and "..".
std::vector<std::string> names_in(int fd) {
  std::vector<std::string> names;
  const int listed = ::dup(fd);
  DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (dir == nullptr) {
    if (listed >= 0) ::close(listed);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// A folder the shell may have made: this user's and open to no one else.
bool made_as_staging(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

// The engine puts files in a staging folder, never a folder.
bool holds_no_folder(int fd, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

}  // namespace

Result<StagingFolder> make_staging_folder(const std::string& folder) {
  std::string path = folder + "/" + std::string(PREFIX) + "XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) return failure("create a folder in", folder);
  UniqueFd lock(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!lock) return failure("open", path);
  // Until it is locked, another copy of the shell cleaning up as it starts may take the new
  // folder for a leftover; it holds the lock while it removes one.
  struct stat st {};
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    Error why = failure("lock", path);
    ::rmdir(path.c_str());
    return why;
  }
  if (::fstat(lock.get(), &st) != 0 || st.st_nlink == 0) return Error{"the folder " + path + " was removed"};
  return StagingFolder{std::move(path), std::move(lock)};
}

void remove_staging_folder(const std::string& staging) {
  std::error_code ignored;  // nothing of the user's is in it; what cannot go stays
  std::filesystem::remove_all(staging, ignored);
}

Status remove_leftover_staging_folders(const std::string& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return errno == ENOENT ? Status{} : Status{failure("open", folder)};
  Status first_failure;
  for (const std::string& name : names_in(dir.get())) {
    if (!named_as_staging(name)) continue;
    const std::string path = folder + "/" + name;
    // Opened without following a link, then checked and locked through what was opened.
    UniqueFd staging(::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!staging || !made_as_staging(staging.get()) || ::flock(staging.get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    const std::vector<std::string> files = names_in(staging.get());
    if (!holds_no_folder(staging.get(), files)) continue;
    bool emptied = true;
    for (const std::string& file : files) {
      if (::unlinkat(staging.get(), file.c_str(), 0) != 0) {
        if (first_failure.ok()) first_failure = failure("remove", path + "/" + file);
        emptied = false;
      }
    }
    if (emptied && ::unlinkat(dir.get(), name.c_str(), AT_REMOVEDIR) != 0 && first_failure.ok())
      first_failure = failure("remove", path);
  }
  return first_failure;
}

}  // namespace webshell::detail::download
