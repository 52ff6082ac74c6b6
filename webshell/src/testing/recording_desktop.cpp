#include "webshell/testing/recording_desktop.hpp"

#include "gtk/image_codec.hpp"

namespace webshell::testing {

Result<Image> RecordingDesktop::decode_image(const std::vector<std::uint8_t>& bytes) const {
  return gtk::decode_image(bytes);
}

Image RecordingDesktop::scaled_to_fit(const Image& image, std::uint32_t side) const {
  return gtk::scaled_to_fit(image, side);
}

}  // namespace webshell::testing
