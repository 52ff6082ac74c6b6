#pragma once

#include <cstdint>
#include <vector>

#include "webshell/app/image.hpp"
#include "webshell/base/result.hpp"

// Pictures for the headless backend, which needs no toolkit: PNG files only, read with libpng.
// Callable from any thread.
namespace webshell::testing {

// RGBA rows from the top, an opaque alpha added where the file has none. A picture of more
// than MAX_DECODED_PIXELS is refused from its header, before it is decoded.
Result<Image> decode_png(const std::vector<std::uint8_t>& bytes);
// `image`, at most `side` pixels wide and high, in proportion: each pixel the nearest one.
Image nearest_scaled_to_fit(const Image& image, std::uint32_t side);

}  // namespace webshell::testing
