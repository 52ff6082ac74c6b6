// The GTK backend's pictures, through the toolkit's image loaders.
#include "gtk/image_codec.hpp"

#include <gtest/gtest.h>

#include "picture_decoding.hpp"

namespace {

TEST(DesktopPictures, DecodeToRgbaAndRefuseWhatCannotBeDecodedOrIsTooLarge) {
  webshell_test::expect_decodes_the_cases(webshell::gtk::decode_image);
}

TEST(DesktopPictures, ScaleDownInProportionAndLeaveSmallOnesAlone) {
  webshell::Image wide{4, 2, std::vector<std::uint8_t>(32, 9)};
  webshell::Image scaled = webshell::gtk::scaled_to_fit(wide, 2);
  EXPECT_EQ(scaled.width, 2u);
  EXPECT_EQ(scaled.height, 1u);
  EXPECT_EQ(scaled.rgba, std::vector<std::uint8_t>(8, 9));
  EXPECT_EQ(webshell::gtk::scaled_to_fit(wide, 4).rgba.size(), 32u);
}

}  // namespace
