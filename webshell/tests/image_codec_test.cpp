// The GTK backend's pictures, through the toolkit's image loaders.
#include "gtk/desktop/image_codec.hpp"

#include <gtest/gtest.h>

#include "picture_decoding.hpp"

namespace {

TEST(DesktopPictures, DecodeToRgbaScaleInProportionAndRefuseWhatCannotBeDecodedOrIsTooLarge) {
  webshell_test::expect_decodes_the_cases(webshell::gtk::decode_image);
  webshell_test::expect_scales_to_fit(webshell::gtk::scaled_to_fit);
}

}  // namespace
