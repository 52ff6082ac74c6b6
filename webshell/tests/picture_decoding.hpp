#pragma once

// Holds a picture decoder to the cases every decoder of the shell answers alike.
#include <gtest/gtest.h>

#include <functional>

#include "png_fixtures.hpp"
#include "webshell/app/image.hpp"
#include "webshell/base/result.hpp"

namespace webshell_test {

using Decoder = std::function<webshell::Result<webshell::Image>(const std::vector<std::uint8_t>&)>;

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

}  // namespace webshell_test
