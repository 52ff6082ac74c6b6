/*
 * Names the kinds of status item clicks and reorders icon pixels from RGBA to ARGB.
 */
#include "webshell/app/status_item.hpp"

namespace webshell {

const char* click_kind_name(StatusItemClick::Kind kind) {
  switch (kind) {
    case StatusItemClick::Kind::activate: return "Activate";
    case StatusItemClick::Kind::secondary_activate: return "SecondaryActivate";
    case StatusItemClick::Kind::context_menu: return "ContextMenu";
  }
  return "";
}

std::vector<std::uint8_t> argb32_big_endian(const Image& image) {
  std::vector<std::uint8_t> argb(image.rgba.size());
  // The bytes 1, 2, 3, 4 become 4, 1, 2, 3. An incomplete last pixel is skipped and stays zero.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    argb[i] = image.rgba[i + 3];
    argb[i + 1] = image.rgba[i];
    argb[i + 2] = image.rgba[i + 1];
    argb[i + 3] = image.rgba[i + 2];
  }
  return argb;
}

}  // namespace webshell
