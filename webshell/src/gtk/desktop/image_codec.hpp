#pragma once

#include <cstdint>
#include <vector>

#include "webshell/app/image.hpp"
#include "webshell/backend/desktop.hpp"
#include "webshell/base/result.hpp"

// Pictures through the image loaders of the toolkit's picture library (gdk-pixbuf), which
// needs no display. Callable from any thread.
namespace webshell::gtk {

// A picture of more than MAX_DECODED_PIXELS is refused from its header, before
// the loader makes room for it.
Result<Image> decode_image(const std::vector<std::uint8_t>& bytes);
Image scaled_to_fit(const Image& image, std::uint32_t side);

}  // namespace webshell::gtk
