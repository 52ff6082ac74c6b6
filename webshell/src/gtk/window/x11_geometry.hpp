#pragma once

#include <gdk/gdk.h>

#include <optional>

#include "webshell/app/window_state.hpp"

// GTK 4 no longer tells where a window is on the desktop, because Wayland does not tell
// clients. On X11 the server does, so positions and the pointer are read from it there;
// elsewhere they are absent. Kept apart because Xlib's macros clash with our names.
namespace webshell::gtk {

// The top-left corner of `surface` on the desktop, in logical pixels.
std::optional<Position> x11_origin(GdkSurface* surface);
// The primary monitor of an X11 display; null elsewhere.
GdkMonitor* x11_primary_monitor(GdkDisplay* display);
// The pointer on the desktop, in logical pixels at `scale` device pixels each.
std::optional<Position> x11_pointer(GdkDisplay* display, int scale);

}  // namespace webshell::gtk
