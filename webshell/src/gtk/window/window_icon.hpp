#pragma once

#include <gtk/gtk.h>

#include "webshell/app/image.hpp"

namespace webshell::gtk {

// Shows `icon` as the icon of `window` whenever the window is on the screen. The toolkit
// looks icons up by name in the installed icon themes only, so a program run from its build
// folder, or on a desktop without its desktop entry, would have none or a generic one; the
// pixels compiled into the program are always at hand. The icon reaches X11 window managers
// and task bars (_NET_WM_ICON); Wayland has no such request in this toolkit, and compositors
// there take the icon of the desktop entry named by the application identifier.
// `icon` must outlive the window; an empty one leaves the window as it is.
void show_window_icon(GtkWindow* window, const Image& icon);

}  // namespace webshell::gtk
