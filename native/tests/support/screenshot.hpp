#pragma once

// Screenshots of the whole test display, on either display server, read back as pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvantis::testing {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row
  Rgb at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

// Takes a screenshot of the display into `path` (PNG) and reads it back; nothing when either
// fails. On X11 the root window is read; on Wayland the compositor writes the output.
std::optional<Image> screenshot(const std::string& path);

// The smallest box around every pixel of `colour`; nothing when there is none.
std::optional<Box> bounds_of(const Image& image, Rgb colour);

}  // namespace orvantis::testing
