/*
 * Decodes PNG bytes into RGBA pixels with libpng's simplified API and shrinks pictures by picking
 * nearest pixels. Decoding takes two reads on one png_image: the first fills in the width and
 * height, which are checked before the pixel buffer is sized from them, and the second fills that
 * buffer.
 */
#include "testing/png_codec.hpp"

#include <png.h>

#include <algorithm>
#include <string>

#include "webshell/backend/desktop.hpp"

namespace webshell::testing {

Result<Image> decode_png(const std::vector<std::uint8_t>& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // On a failure libpng has let go of what it held already.
  if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0)
    return Error{std::string("the image cannot be decoded: ") + png.message};
  if (std::uint64_t{png.width} * png.height > MAX_DECODED_PIXELS) {
    // Between the two reads libpng holds state of its own, which would leak if this early return
    // did not free it.
    png_image_free(&png);
    return Error{platform::too_large_to_decode(png.width, png.height)};
  }
  png.format = PNG_FORMAT_RGBA;
  Image image{png.width, png.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
  if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0)
    return Error{std::string("the image cannot be decoded: ") + png.message};
  return image;
}

Image nearest_scaled_to_fit(const Image& image, std::uint32_t side) {
  if (image.width <= side && image.height <= side) return image;
  const double scale = static_cast<double>(side) / std::max(image.width, image.height);
  // A thin picture keeps at least one pixel each way: 1000 by 2 with a side of 100 has scale 0.1,
  // and its height of 0.2 would truncate to 0.
  Image out{std::max(1u, static_cast<std::uint32_t>(image.width * scale)),
            std::max(1u, static_cast<std::uint32_t>(image.height * scale)),
            {}};
  out.rgba.resize(std::size_t{out.width} * out.height * 4);
  for (std::uint32_t y = 0; y < out.height; ++y)
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const std::size_t from = (std::size_t{y} * image.height / out.height * image.width +
                                std::size_t{x} * image.width / out.width) *
                               4;
      std::copy_n(&image.rgba[from], 4, &out.rgba[(std::size_t{y} * out.width + x) * 4]);
    }
  return out;
}

}  // namespace webshell::testing
