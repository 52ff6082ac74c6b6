#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {

// Tells the page where the window controls float over it (navigator.windowControlsOverlay and
// the root element's --titlebar-area-* properties; webshell/js/window_controls.js): the free
// part of the controls' strip, in the page's CSS pixels. It is measured after each frame the
// window draws, so it follows every change of size, full screen, zoom, scale, theme and the
// controls' inset; the page hears of a change once. A document that starts gets the last
// measure before its own scripts run. `strip` is null for a window with a title bar of the
// toolkit's: the controls never cover that page. Lives as long as the window's web view.
class ControlsArea {
 public:
  ControlsArea(GtkWindow* window, WebKitWebView* view, GtkWidget* strip);
  ~ControlsArea();
  ControlsArea(const ControlsArea&) = delete;
  ControlsArea& operator=(const ControlsArea&) = delete;

 private:
  static void on_realize(GtkWidget* window, gpointer self);
  static void on_unrealize(GtkWidget* window, gpointer self);
  static void on_after_paint(GdkFrameClock* clock, gpointer self);
  void measure();
  void install(const std::string& area);
  void stop_watching();

  GtkWindow* window_;
  ObjectRef<WebKitWebView> view_;
  GtkWidget* strip_;                    // the window's, or null
  WebKitUserScript* script_ = nullptr;  // ours, in the view's content manager
  std::string area_;                    // the last measure, as the page gets it
  ObjectRef<GdkFrameClock> clock_;
  gulong painted_ = 0;
};

}  // namespace webshell::gtk
