#pragma once

// Tests make their scratch folders here, so that a run can be kept off /tmp (a small or shared
// one) by setting TMPDIR: std::filesystem::temp_directory_path() reads it.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace webshell::testing {

// A new folder, readable by this user only, named `<prefix>-` and six random characters, in the
// temporary folder. Throws when it cannot be made.
inline std::filesystem::path make_temp_folder(std::string_view prefix) {
  std::string path = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(path.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + path);
  }
  return path;
}

}  // namespace webshell::testing
