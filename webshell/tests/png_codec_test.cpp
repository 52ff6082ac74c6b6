// The headless backend's pictures: PNG read with libpng, as the GTK backend reads it.
#include "testing/png_codec.hpp"

#include <gtest/gtest.h>

#include "picture_decoding.hpp"

namespace {

TEST(HeadlessPictures, DecodeAsTheDesktopDoes) {
  webshell_test::expect_decodes_the_cases(webshell::testing::decode_png);
}

TEST(HeadlessPictures, ScaleDownInProportionAndLeaveSmallOnesAlone) {
  webshell::Image wide{4, 2, std::vector<std::uint8_t>(32, 9)};
  webshell::Image scaled = webshell::testing::nearest_scaled_to_fit(wide, 2);
  EXPECT_EQ(scaled.width, 2u);
  EXPECT_EQ(scaled.height, 1u);
  EXPECT_EQ(scaled.rgba, std::vector<std::uint8_t>(8, 9));
  EXPECT_EQ(webshell::testing::nearest_scaled_to_fit(wide, 4).rgba.size(), 32u);
}

}  // namespace
