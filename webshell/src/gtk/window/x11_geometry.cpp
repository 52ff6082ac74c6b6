/*
 * Asks the X server for window and pointer positions and scales device pixels down to logical
 * ones; on other backends it reports nothing.
 */
#include "gtk/window/x11_geometry.hpp"

#include <gdk/x11/gdkx.h>

namespace webshell::gtk {

std::optional<Position> x11_origin(GdkSurface* surface) {
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return std::nullopt;
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  ::Window child = 0;
  int x = 0, y = 0;
  // The surface's own corner (0, 0), translated to root window coordinates, is its place on the
  // desktop.
  if (!XTranslateCoordinates(display, gdk_x11_surface_get_xid(surface), DefaultRootWindow(display), 0, 0, &x,
                             &y, &child))
    return std::nullopt;
  const int scale = gdk_surface_get_scale_factor(surface);
  // Integer division drops the remainder: at scale 2, a device x of 301 becomes 150.
  return Position{x / scale, y / scale};
}

GdkMonitor* x11_primary_monitor(GdkDisplay* display) {
  return GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_primary_monitor(display) : nullptr;
}

std::optional<Position> x11_pointer(GdkDisplay* display, int scale) {
  if (!GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x = gdk_x11_display_get_xdisplay(display);
  ::Window root = 0, child = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  // False means the pointer is on another screen than this root window's.
  if (!XQueryPointer(x, DefaultRootWindow(x), &root, &child, &root_x, &root_y, &win_x, &win_y, &mask))
    return std::nullopt;
  return Position{root_x / scale, root_y / scale};
}

}  // namespace webshell::gtk
