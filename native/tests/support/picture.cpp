#include "support/picture.hpp"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace orvantis::testing {
namespace {

// Standard output of a shell command, bytes as they come, with a bound on its time.
std::optional<std::string> output_of(const std::string& command) {
  FILE* pipe = ::popen(("timeout 20 " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  std::array<char, 65536> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace

Pixel Picture::at(int x, int y) const {
  const auto i = static_cast<std::size_t>((y * width + x) * channels);
  return {bytes[i], bytes[i + 1], bytes[i + 2], channels == 4 ? bytes[i + 3] : 255};
}

std::optional<Picture> read_picture(const std::string& file, bool alpha) {
  auto size = output_of("identify -format '%w %h' '" + file + "'");
  Picture picture;
  if (!size || std::sscanf(size->c_str(), "%d %d", &picture.width, &picture.height) != 2) return std::nullopt;
  picture.channels = alpha ? 4 : 3;
  auto pixels = output_of("convert '" + file + "' -depth 8 " + (alpha ? "rgba" : "rgb") + ":-");
  if (!pixels || pixels->size() != static_cast<std::size_t>(picture.width * picture.height * picture.channels))
    return std::nullopt;
  picture.bytes.assign(pixels->begin(), pixels->end());
  return picture;
}

std::optional<Picture> screenshot(const std::string& window, const std::string& name) {
  std::filesystem::create_directories(VELQ_SCREENSHOT_DIR);
  const std::string file = std::string(VELQ_SCREENSHOT_DIR) + "/" + name;
  if (!output_of("import -window " + window + " '" + file + "'")) return std::nullopt;
  return read_picture(file, false);
}

}  // namespace orvantis::testing
