#pragma once

// Holds a backend's picture decoder and scaler to what every backend of the shell does alike.
#include <gtest/gtest.h>

#include <functional>

#include "png_fixtures.hpp"
#include "webshell/app/image.hpp"
#include "webshell/base/result.hpp"

namespace webshell_test {

using Decoder = std::function<webshell::Result<webshell::Image>(const std::vector<std::uint8_t>&)>;
using Scaler = std::function<webshell::Image(const webshell::Image&, std::uint32_t side)>;

inline void expect_decodes_the_cases(const Decoder& decode) {
  for (const DecodeCase& c : decode_cases()) {
    webshell::Result<webshell::Image> image = decode(bytes_of(c.bytes));
    if (c.error_start.empty()) {
      ASSERT_TRUE(image.ok()) << c.name << ": " << image.error().message;
      EXPECT_EQ(image.value().width, c.width) << c.name;
      EXPECT_EQ(image.value().height, c.height) << c.name;
      EXPECT_EQ(image.value().rgba, c.rgba) << c.name;
    } else {
      ASSERT_FALSE(image.ok()) << c.name;
      EXPECT_EQ(image.error().message.rfind(c.error_start, 0), 0u) << c.name << ": " << image.error().message;
    }
  }
}

// Smaller in proportion when larger than the side; left alone otherwise.
inline void expect_scales_to_fit(const Scaler& scale) {
  const webshell::Image wide{4, 2, std::vector<std::uint8_t>(32, 9)};
  const webshell::Image scaled = scale(wide, 2);
  EXPECT_EQ(scaled.width, 2u);
  EXPECT_EQ(scaled.height, 1u);
  EXPECT_EQ(scaled.rgba, std::vector<std::uint8_t>(8, 9));
  EXPECT_EQ(scale(wide, 4).rgba.size(), 32u);
}

}  // namespace webshell_test
