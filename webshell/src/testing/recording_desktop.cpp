/*
 * Answers image requests with the PNG codec of the headless backend, so decoding and scaling need
 * no toolkit.
 */
#include "webshell/testing/recording_desktop.hpp"

#include "testing/png_codec.hpp"

namespace webshell::testing {

Result<Image> RecordingDesktop::decode_image(const std::vector<std::uint8_t>& bytes) const {
  return decode_png(bytes);
}

Image RecordingDesktop::scaled_to_fit(const Image& image, std::uint32_t side) const {
  return nearest_scaled_to_fit(image, side);
}

}  // namespace webshell::testing
