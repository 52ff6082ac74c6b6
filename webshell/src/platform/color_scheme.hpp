#pragma once

#include <cstdint>

#include "webshell/app/window_state.hpp"

namespace webshell::detail {

// The desktop's light or dark preference, as the settings portal states it
// (org.freedesktop.appearance, color-scheme).
enum class ColorScheme { no_preference, prefer_dark, prefer_light };

// The portal's number: 1 dark, 2 light. 0 and any value a later portal may add say nothing
// the shell understands, so they leave the choice to the toolkit.
ColorScheme color_scheme_from_portal(std::uint32_t value);

// The appearance the shell takes: the desktop's stated preference, else the toolkit's own
// setting (what the user chose for GTK programs, or what a desktop without the portal gives).
Theme theme_for(ColorScheme desktop, bool toolkit_prefers_dark);

}  // namespace webshell::detail
