#pragma once

#include <cstdint>
#include <vector>

namespace webshell {

// Pixels as 8-bit RGBA, rows from the top: rgba.size() == width * height * 4.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

}  // namespace webshell
