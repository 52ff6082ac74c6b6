#include "support/picture.hpp"

#include <cstdio>
#include <filesystem>

#include "support/command_output.hpp"

namespace orvantis::testing {
Pixel Picture::at(int x, int y) const {
  const auto i = static_cast<std::size_t>((y * width + x) * channels);
  return {bytes[i], bytes[i + 1], bytes[i + 2], channels == 4 ? bytes[i + 3] : 255};
}

std::optional<Picture> read_picture(const std::string& file, bool alpha) {
  auto size = command_output("identify -format '%w %h' '" + file + "'");
  Picture picture;
  if (!size || std::sscanf(size->c_str(), "%d %d", &picture.width, &picture.height) != 2) return std::nullopt;
  picture.channels = alpha ? 4 : 3;
  auto pixels = command_output("convert '" + file + "' -depth 8 " + (alpha ? "rgba" : "rgb") + ":-",
                               std::chrono::seconds(20));
  if (!pixels ||
      pixels->size() != static_cast<std::size_t>(picture.width * picture.height * picture.channels))
    return std::nullopt;
  picture.bytes.assign(pixels->begin(), pixels->end());
  return picture;
}

std::optional<Picture> screenshot(const std::string& window, const std::string& name) {
  std::filesystem::create_directories(VELQ_SCREENSHOT_DIR);
  const std::string file = std::string(VELQ_SCREENSHOT_DIR) + "/" + name;
  if (!command_output("import -window " + window + " '" + file + "'", std::chrono::seconds(20)))
    return std::nullopt;
  return read_picture(file, false);
}

}  // namespace orvantis::testing
