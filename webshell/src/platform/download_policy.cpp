#include "platform/download_policy.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace webshell::detail::download {
namespace {

constexpr std::size_t MAX_NAME_BYTES = 200;
// What a name keeps after its last dot when it is cut: extensions are short ("txt", "docx",
// "torrent"); a longer tail is more likely part of a long title than a kind of file.
constexpr std::size_t MAX_EXTENSION_BYTES = 16;
constexpr int MAX_NUMBER = 999;

// The first `bytes` of `text`, or fewer so that no character is split.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
  if (bytes >= text.size()) return text;
  // Back up over UTF-8 continuation bytes.
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
    suggested.remove_prefix(slash + 1);
  std::string name;
  bool leading = true;
  for (char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || (leading && (c == '.' || c == ' ')))
      name += '_';
    else
      name += c;
    leading = leading && name.back() == '_';
  }
  if (name.size() > MAX_NAME_BYTES) {
    // The stem is shortened and the extension kept, so that the file still opens with what
    // opens its kind.
    std::size_t stem = name.rfind('.');
    if (stem == std::string::npos || stem == 0 || name.size() - stem > MAX_EXTENSION_BYTES + 1)
      stem = name.size();
    const std::string extension = name.substr(stem);
    const std::string_view shortened =
        utf8_prefix(std::string_view(name).substr(0, stem), MAX_NAME_BYTES - extension.size());
    name = std::string(shortened) + extension;
  }
  return name.empty() ? "download" : name;
}

namespace {

// Moves `from` to `to` unless `to` exists. A file system that cannot rename so gets a new
// link and loses the old one, which is as safe.
int move_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

Result<std::string> move_into_place(const std::string& file, const std::string& folder,
                                    const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : "";
  for (int n = 0; n <= MAX_NUMBER; ++n) {
    const std::string path =
        folder + "/" + (n == 0 ? name : stem + " (" + std::to_string(n) + ")" + extension);
    if (move_without_replacing(file, path) == 0) return path;
    if (errno != EEXIST) return Error{"cannot move " + file + " to " + path + ": " + std::strerror(errno)};
  }
  return Error{"no free name for " + name + " in " + folder};
}

}  // namespace webshell::detail::download
