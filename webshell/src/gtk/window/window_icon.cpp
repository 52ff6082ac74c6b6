#include "gtk/window/window_icon.hpp"

#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

ObjectRef<GdkTexture> texture_of(const Image& icon) {
  const OwnedBytes pixels(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  // The pixels come straight from a PNG: RGBA with alpha not multiplied in.
  return adopt(gdk_memory_texture_new(static_cast<int>(icon.width), static_cast<int>(icon.height),
                                      GDK_MEMORY_R8G8B8A8, pixels.get(), icon.width * 4));
}

// The toolkit sets the icon list of a window's surface when it makes the surface (empty,
// with no themed icon name); this runs after it, for every surface the window gets.
void on_realize(GtkWidget* window, gpointer data) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return;
  const ObjectRef<GdkTexture> texture = texture_of(*static_cast<const Image*>(data));
  const OwnedList icons(g_list_append(nullptr, texture.get()));
  gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), icons.get());
}

}  // namespace

void show_window_icon(GtkWindow* window, const Image& icon) {
  if (icon.rgba.empty()) return;
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) {
    g_warning("the window icon's pixels do not fill %u x %u; the window has no icon", icon.width,
              icon.height);
    return;
  }
  g_signal_connect_after(window, "realize", G_CALLBACK(on_realize), const_cast<Image*>(&icon));
}

}  // namespace webshell::gtk
