// What the page may ask about a GTK window.
#include "gtk/desktop/desktop_appearance.hpp"
#include "gtk/glib_ownership.hpp"
#include "gtk/window/gtk_window.hpp"
#include "gtk/window/x11_geometry.hpp"

namespace webshell::gtk {
namespace {

// The name is the connector, else the model, else an empty string, since GDK may return null for
// either. The rectangle is in GDK's application pixels, not device pixels.
Monitor monitor_of(GdkMonitor* m) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(m, &area);
  const char* connector = gdk_monitor_get_connector(m);
  const char* model = gdk_monitor_get_model(m);
  return Monitor{connector != nullptr ? connector : (model != nullptr ? model : ""),
                 Rect{{area.x, area.y}, {area.width, area.height}},
                 static_cast<double>(gdk_monitor_get_scale_factor(m))};
}

}  // namespace

Result<WindowState> GtkNativeWindow::state() const {
  if (Status s = alive(); !s.ok()) return s.error();
  WindowState state;
  const char* title = gtk_window_get_title(window_);
  state.title = title != nullptr ? title : "";
  state.visible = gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE;
  state.focused = gtk_window_is_active(window_) != FALSE;
  state.maximized = gtk_window_is_maximized(window_) != FALSE;
  state.fullscreen = gtk_window_is_fullscreen(window_) != FALSE;
  state.resizable = gtk_window_get_resizable(window_) != FALSE;
  state.decorated = gtk_window_get_decorated(window_) != FALSE;
  state.closable = gtk_window_get_deletable(window_) != FALSE;
  state.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window_)) != FALSE;
  state.always_on_top = false;  // GTK 4 cannot keep a window above others, so none is
  state.theme = shown_theme();

  // A window that is not realized yet has no surface. The scale factor and the minimized flag are
  // both read from it, so they then keep their defaults while the rest of the state is still
  // filled in.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  state.outer_size = {gtk_widget_get_width(GTK_WIDGET(window_)), gtk_widget_get_height(GTK_WIDGET(window_))};
  state.inner_size = {gtk_widget_get_width(GTK_WIDGET(view_)), gtk_widget_get_height(GTK_WIDGET(view_))};
  if (surface != nullptr) {
    state.scale_factor = static_cast<double>(gdk_surface_get_scale_factor(surface));
    if (GDK_IS_TOPLEVEL(surface))
      state.minimized = (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
  }
  // The surface may carry a shadow around the window; the window starts inside it.
  double shadow_x = 0, shadow_y = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window_), &shadow_x, &shadow_y);
  // Positions stay unset when no origin can be had. With a surface at (100, 50) and a shadow of 20
  // on each side, the window is at (120, 70), and a web view at (0, 40) inside the window is at
  // (120, 110).
  if (std::optional<Position> origin = x11_origin(surface)) {
    state.outer_position =
        Position{origin->x + static_cast<int>(shadow_x), origin->y + static_cast<int>(shadow_y)};
    // A web view without a layout costs the caller only the inner position, not the whole answer.
    if (Result<Rect> view = webview_bounds(); view.ok())
      state.inner_position = Position{state.outer_position->x + view.value().position.x,
                                      state.outer_position->y + view.value().position.y};
  }
  return state;
}

// The position is relative to the window widget, not to the screen: the view's own corner (0, 0)
// is mapped into the window's coordinates and any fraction is cut off. state() adds the window's
// position to it.
Result<Rect> GtkNativeWindow::webview_bounds() const {
  if (Status s = alive(); !s.ok()) return s.error();
  graphene_point_t at{};
  const graphene_point_t origin{0.f, 0.f};
  if (!gtk_widget_compute_point(GTK_WIDGET(view_), GTK_WIDGET(window_), &origin, &at))
    return Error{"the web view of \"" + label_ + "\" is not laid out yet"};
  return Rect{{static_cast<int>(at.x), static_cast<int>(at.y)},
              {gtk_widget_get_width(GTK_WIDGET(view_)), gtk_widget_get_height(GTK_WIDGET(view_))}};
}

Result<MonitorLayout> GtkNativeWindow::monitors() const {
  if (Status s = alive(); !s.ok()) return s.error();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  // This pointer and the primary one serve only for comparison with the entries of the list below;
  // a null one matches no entry, so its index is left as it was.
  GdkMonitor* current = surface != nullptr ? gdk_display_get_monitor_at_surface(display, surface) : nullptr;
  GdkMonitor* primary = x11_primary_monitor(display);

  MonitorLayout layout;
  GListModel* list = gdk_display_get_monitors(display);
  const guint count = g_list_model_get_n_items(list);
  for (guint i = 0; i < count; ++i) {
    // The list hands over a new reference with each item; adopting it releases it at the end of
    // the turn.
    const ObjectRef<GdkMonitor> m = adopt(static_cast<GdkMonitor*>(g_list_model_get_item(list, i)));
    // The index is taken before the monitor is appended, so the current size is the place it is
    // about to get: with one monitor stored, a match on the second records 1.
    if (m.get() == current) layout.current = layout.monitors.size();
    if (m.get() == primary) layout.primary = layout.monitors.size();
    layout.monitors.push_back(monitor_of(m.get()));
  }
  layout.cursor = x11_pointer(display, surface != nullptr ? gdk_surface_get_scale_factor(surface) : 1);
  return layout;
}

Status GtkNativeWindow::toggle_inspector() {
  if (Status s = alive(); !s.ok()) return s;
  // Developer tools are off in the engine until asked for, so pages cannot open them.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  // The inspector has a web view of its own only while it is open, so null here means closed.
  // Closing it leaves the developer extras switched on.
  if (webkit_web_inspector_get_web_view(inspector) != nullptr)
    webkit_web_inspector_close(inspector);
  else
    webkit_web_inspector_show(inspector);
  return {};
}

}  // namespace webshell::gtk
