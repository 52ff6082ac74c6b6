#pragma once

// Pictures for the checks a person makes by looking: screenshots of the test display (each
// kept in VELQ_SCREENSHOT_DIR, to be looked at) and image files, read as 8-bit pixels by
// ImageMagick.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvantis::testing {

struct Pixel {
  int r = 0, g = 0, b = 0, a = 255;
  // Perceived brightness, 0 (black) to 255 (white).
  int lightness() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

struct Picture {
  int width = 0;
  int height = 0;
  int channels = 3;  // 3: RGB, 4: RGBA
  std::vector<std::uint8_t> bytes;  // rows from the top
  Pixel at(int x, int y) const;
};

// What the display shows of `window` (an X window id), kept as VELQ_SCREENSHOT_DIR/<name>.
std::optional<Picture> screenshot(const std::string& window, const std::string& name);
// The pixels of an image file, RGB or, with `alpha`, RGBA.
std::optional<Picture> read_picture(const std::string& file, bool alpha);

}  // namespace orvantis::testing
