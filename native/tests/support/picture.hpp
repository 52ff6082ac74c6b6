#pragma once

// Pictures for the checks a person makes by looking: screenshots of the test display (each
// kept in VELQ_SCREENSHOT_DIR, to be looked at) and image files, all read by libpng as 8-bit
// RGBA pixels.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvantis::testing {

struct Pixel {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  // Perceived brightness, 0 (black) to 255 (white).
  int lightness() const { return (r * 299 + g * 587 + b * 114) / 1000; }
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// As a failed check shows a colour: "D61F8C", then the alpha when it is not opaque.
std::ostream& operator<<(std::ostream& out, const Pixel& pixel);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // rows from the top
  Pixel at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

// The pixels of a PNG file, with its alpha (opaque where it has none).
std::optional<Picture> read_png(const std::string& file);

// What the whole display shows, on either display server, kept as VELQ_SCREENSHOT_DIR/<name>
// (a PNG). On X11 the root window is read; on Wayland the compositor writes the output.
std::optional<Picture> screenshot(const std::string& name);
// What the display shows of `window` (an X window id), kept as VELQ_SCREENSHOT_DIR/<name>.
// X11 only.
std::optional<Picture> window_screenshot(const std::string& window, const std::string& name);

// The smallest box around every pixel of `colour`; nothing when there is none.
std::optional<Box> bounds_of(const Picture& picture, Pixel colour);

}  // namespace orvantis::testing
