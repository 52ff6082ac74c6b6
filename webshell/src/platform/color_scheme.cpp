/*
 * Two mappings that fit end to end: a portal number becomes a preference, and a stated preference
 * overrules the toolkit's setting.
 */
#include "platform/color_scheme.hpp"

namespace webshell::detail {

ColorScheme color_scheme_from_portal(std::uint32_t value) {
  switch (value) {
    case 1: return ColorScheme::prefer_dark;
    case 2: return ColorScheme::prefer_light;
    default: return ColorScheme::no_preference;
  }
}

Theme theme_for(ColorScheme desktop, bool toolkit_prefers_dark) {
  switch (desktop) {
    case ColorScheme::prefer_dark: return Theme::dark;
    case ColorScheme::prefer_light: return Theme::light;
    // Leaves the switch so that the toolkit's setting decides below.
    case ColorScheme::no_preference: break;
  }
  return toolkit_prefers_dark ? Theme::dark : Theme::light;
}

}  // namespace webshell::detail
