/*
 * Splits the raw command line at its NUL bytes, which keeps empty arguments, and adds the working
 * directory if it can be read.
 */
#include "process_launch.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace webshell::detail {

Launch this_process_launch() {
  Launch launch;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each argument ends with a NUL byte.
  std::size_t begin = 0;
  // "a\0\0b\0" gives "a", "" and "b"; bytes after the last NUL are dropped.
  for (std::size_t end = all.find('\0'); end != std::string::npos; end = all.find('\0', begin)) {
    launch.args.push_back(all.substr(begin, end - begin));
    begin = end + 1;
  }
  std::error_code error;
  std::filesystem::path cwd = std::filesystem::current_path(error);
  if (!error) launch.cwd = cwd.string();
  return launch;
}

}  // namespace webshell::detail
