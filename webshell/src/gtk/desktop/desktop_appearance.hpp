#pragma once

#include <gtk/gtk.h>

#include "gtk/glib_ownership.hpp"
#include "platform/color_scheme.hpp"
#include "webshell/app/window_state.hpp"

namespace webshell::gtk {

// Follows the desktop's light or dark preference. GTK 4.8 does not read it: the settings
// portal on the session bus holds it. Its answer, and every change it signals later, is put
// into the toolkit's settings, which the windows, their title strips and the engine (the
// pages' prefers-color-scheme and the built-in page's colours) follow. Nothing waits for
// the portal: until it answers, and without one, the toolkit's own setting stands.
// Main thread only; from after the toolkit is up until before it goes.
class DesktopAppearance {
 public:
  DesktopAppearance();
  ~DesktopAppearance();
  DesktopAppearance(const DesktopAppearance&) = delete;
  DesktopAppearance& operator=(const DesktopAppearance&) = delete;

 private:
  static void on_bus(GObject* source, GAsyncResult* result, gpointer self);
  static void on_read(GObject* source, GAsyncResult* result, gpointer self);
  static void on_setting_changed(GDBusConnection* bus, const char* sender, const char* path,
                                 const char* interface, const char* signal, GVariant* parameters,
                                 gpointer self);
  void read(const char* method);
  // `value` as the portal sends it: the number, or the number wrapped in variants.
  void follow(GVariant* value);
  void apply(detail::ColorScheme scheme);

  bool toolkit_prefers_dark_ = false;  // before the portal's answer was put in its place
  ObjectRef<GCancellable> cancellable_;
  ObjectRef<GDBusConnection> bus_;
  guint subscription_ = 0;
  bool read_only_ = false;  // the portal has no ReadOne: Read is asked instead
};

// The appearance the toolkit shows now: the prefer-dark setting above, or a dark theme the
// user chose by name, which stays dark whatever the setting says.
Theme shown_theme();

}  // namespace webshell::gtk
