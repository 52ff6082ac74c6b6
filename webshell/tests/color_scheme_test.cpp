// The desktop's colour-scheme preference against the toolkit's own setting: a stated
// preference wins either way, and numbers the shell does not know never force a scheme.
#include "platform/color_scheme.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using webshell::Theme;
using webshell::detail::color_scheme_from_portal;
using webshell::detail::theme_for;

TEST(ColorScheme, PortalValueDecidesAndTheToolkitFillsIn) {
  struct Case {
    std::uint32_t portal;
    bool toolkit_dark;
    Theme expected;
  };
  const Case cases[] = {
      {1, false, Theme::dark},  // dark desktop over a light toolkit setting
      {2, true, Theme::light},  // light desktop over a dark toolkit setting
      {0, true, Theme::dark},   // no preference: the toolkit's setting stands
      {0, false, Theme::light},
      {3, true, Theme::dark},  // a value of a later portal: treated as no preference
      {3, false, Theme::light},
      {0xFFFFFFFFu, true, Theme::dark},
  };
  for (const Case& c : cases)
    EXPECT_EQ(theme_for(color_scheme_from_portal(c.portal), c.toolkit_dark), c.expected)
        << "portal " << c.portal << ", toolkit dark " << c.toolkit_dark;
}

}  // namespace
