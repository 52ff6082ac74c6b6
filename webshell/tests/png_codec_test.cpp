// The headless backend's pictures: PNG read with libpng, as the GTK backend reads it.
#include "testing/png_codec.hpp"

#include <gtest/gtest.h>

#include "picture_decoding.hpp"

namespace {

TEST(HeadlessPictures, DecodeAndScaleAsTheDesktopDoes) {
  webshell_test::expect_decodes_the_cases(webshell::testing::decode_png);
  webshell_test::expect_scales_to_fit(webshell::testing::nearest_scaled_to_fit);
}

}  // namespace
