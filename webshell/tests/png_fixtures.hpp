#pragma once

// Small PNG files, and what every picture decoder of the shell makes of them.
#include <cstdint>
#include <string>
#include <vector>

namespace webshell_test {

// 2x1 RGBA: opaque red, then blue at half alpha.
inline const std::vector<int> RGBA_PNG = {
    137, 80,  78,  71,  13,  10,  26,  10, 0,   0,   0,   13,  73, 72,  68,  82, 0,   0,
    0,   2,   0,   0,   0,   1,   8,   6,  0,   0,   0,   244, 34, 127, 138, 0,  0,   0,
    14,  73,  68,  65,  84,  120, 156, 99, 248, 207, 192, 0,   66, 13,  0,   15, 122, 3,
    126, 119, 233, 127, 151, 0,   0,   0,  0,   73,  69,  78,  68, 174, 66,  96, 130};
// 1x2 RGB without alpha: green above white.
inline const std::vector<int> RGB_PNG = {
    137, 80,  78, 71,  13,  10, 26, 10,  0,   0,   0,   13,  73,  72,  68, 82, 0,   0,  0,
    1,   0,   0,  0,   2,   8,  2,  0,   0,   0,   22,  227, 33,  112, 0,  0,  0,   16, 73,
    68,  65,  84, 120, 156, 99, 96, 248, 207, 192, 240, 255, 255, 127, 0,  11, 252, 3,  253,
    68,  117, 30, 250, 0,   0,  0,  0,   73,  69,  78,  68,  174, 66,  96, 130};
// 69 bytes whose header claims 60000x60000 RGBA (13 GiB decoded), with a little pixel data.
inline const std::vector<int> HUGE_CLAIM_PNG = {
    137, 80, 78, 71, 13, 10, 26,  10,  0,   0,   0,  13, 73, 72, 68, 82, 0,  0,  234, 96,  0,  0,  234,
    96,  8,  6,  0,  0,  0,  128, 210, 117, 66,  0,  0,  0,  12, 73, 68, 65, 84, 120, 218, 99, 96, 160,
    12,  0,  0,  0,  64, 0,  1,   137, 201, 175, 67, 0,  0,  0,  0,  73, 69, 78, 68,  174, 66, 96, 130};

struct DecodeCase {
  const char* name;
  std::vector<int> bytes;
  std::vector<std::uint8_t> rgba;  // with width and height, when it decodes
  std::uint32_t width = 0, height = 0;
  std::string error_start;  // when it does not
};

inline std::vector<DecodeCase> decode_cases() {
  return {
      {"RGBA", RGBA_PNG, {255, 0, 0, 255, 0, 0, 255, 128}, 2, 1, ""},
      {"RGB gets an opaque alpha", RGB_PNG, {0, 255, 0, 255, 255, 255, 255, 255}, 1, 2, ""},
      {"a huge claim",
       HUGE_CLAIM_PNG,
       {},
       0,
       0,
       "the image is too large to decode: 60000 x 60000 pixels (at most 16777216)"},
      {"cut short",
       std::vector<int>(RGBA_PNG.begin(), RGBA_PNG.begin() + 40),
       {},
       0,
       0,
       "the image cannot be decoded"},
      {"no picture", {1, 2, 3}, {}, 0, 0, "the image cannot be decoded"},
  };
}

inline std::vector<std::uint8_t> bytes_of(const std::vector<int>& values) {
  return {values.begin(), values.end()};
}

}  // namespace webshell_test
