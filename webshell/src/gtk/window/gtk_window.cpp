#include "gtk/window/gtk_window.hpp"

#include <utility>

#include "gtk/glib_ownership.hpp"
#include "gtk/window/page_first_keys.hpp"
#include "gtk/window/window_icon.hpp"
#include "platform/zoom_levels.hpp"

namespace webshell::gtk {
namespace {

// Where the controls sit until the title-bar facility moves them.
constexpr int DEFAULT_INSET = 6;
// What a screen reader calls the menu button and its menu: an icon alone gives it nothing to
// say but the toolkit's class name.
constexpr const char* MAIN_MENU = "Main menu";

void set_main_menu(GtkMenuButton* button, GMenuModel* menu) {
  gtk_menu_button_set_menu_model(button, menu);
  gtk_widget_set_visible(GTK_WIDGET(button), menu != nullptr);
  // Each model gets a new popover.
  if (GtkPopover* popover = gtk_menu_button_get_popover(button))
    gtk_accessible_update_property(GTK_ACCESSIBLE(popover), GTK_ACCESSIBLE_PROPERTY_LABEL, MAIN_MENU, -1);
}

GtkWidget* controls_box(GMenuModel* menu, GtkMenuButton** button_out) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* controls = gtk_window_controls_new(GTK_PACK_START);
  // The close button first, the way the hosted app's layout expects its top-left corner.
  gtk_window_controls_set_decoration_layout(GTK_WINDOW_CONTROLS(controls), "close,minimize,maximize:");
  gtk_box_append(GTK_BOX(box), controls);
  GtkWidget* button = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), "open-menu-symbolic");
  gtk_menu_button_set_has_frame(GTK_MENU_BUTTON(button), FALSE);
  gtk_widget_set_tooltip_text(button, "Menu");
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, MAIN_MENU, -1);
  // F10 opens it and leaves the keyboard focus on it when the menu closes, as in other desktop
  // applications: the page's Tab order ends in the engine's own widgets, never here.
  gtk_menu_button_set_primary(GTK_MENU_BUTTON(button), TRUE);
  set_main_menu(GTK_MENU_BUTTON(button), menu);
  gtk_box_append(GTK_BOX(box), button);
  *button_out = GTK_MENU_BUTTON(button);
  return box;
}

}  // namespace

std::shared_ptr<GtkNativeWindow> GtkNativeWindow::create(GtkApplication* app, BackendHost& host,
                                                         const WindowOptions& options, GMenuModel* menu,
                                                         MenuBinding& popup_menus,
                                                         const std::string& activation_token) {
  std::shared_ptr<GtkNativeWindow> window(
      new GtkNativeWindow(host, options.label, popup_menus, activation_token));
  window->build(app, options, menu);
  return window;
}

void GtkNativeWindow::build(GtkApplication* app, const WindowOptions& options, GMenuModel* menu) {
  overlay_ = options.title_bar_style == TitleBarStyle::overlay;
  window_ = GTK_WINDOW(gtk_application_window_new(app));
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
  gtk_window_set_title(window_, options.title.c_str());
  gtk_window_set_default_size(window_, options.inner_size.width, options.inner_size.height);
  gtk_widget_add_css_class(GTK_WIDGET(window_), "webshell");
  show_window_icon(window_, host_.context().default_window_icon);

  view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
  if (options.user_agent)
    webkit_settings_set_user_agent(webkit_web_view_get_settings(view_), options.user_agent->c_str());
  // The page's developer gets the engine's inspector in a development run (its context menu
  // item among them); in any other run it stays off until the program asks for it.
  if (host_.context().config.build.developer_tools)
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), TRUE);
  gtk_widget_set_hexpand(GTK_WIDGET(view_), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(view_), TRUE);

  // The page, with what is laid over it: the window controls (when the window has no title
  // bar of the toolkit's) and the find bar. A layout box to a screen reader, with nothing to
  // say of its own.
  GtkWidget* content =
      GTK_WIDGET(g_object_new(GTK_TYPE_OVERLAY, "accessible-role", GTK_ACCESSIBLE_ROLE_GENERIC, nullptr));
  gtk_overlay_set_child(GTK_OVERLAY(content), GTK_WIDGET(view_));
  GtkWidget* box = controls_box(menu, &menu_button_);
  if (overlay_) {
    // No title bar of the toolkit's own: an invisible stand-in keeps GTK from adding one,
    // and the page is drawn under the strip.
    GtkWidget* no_title_bar = gtk_label_new(nullptr);
    gtk_widget_set_visible(no_title_bar, FALSE);
    gtk_window_set_titlebar(window_, no_title_bar);
    gtk_widget_add_css_class(GTK_WIDGET(window_), "webshell-overlay");

    strip_ = gtk_window_handle_new();
    gtk_window_handle_set_child(GTK_WINDOW_HANDLE(strip_), box);
    gtk_widget_add_css_class(strip_, "webshell-title-strip");
    gtk_widget_set_halign(strip_, GTK_ALIGN_START);
    gtk_widget_set_valign(strip_, GTK_ALIGN_START);
    gtk_widget_set_margin_start(strip_, DEFAULT_INSET);
    gtk_widget_set_margin_top(strip_, DEFAULT_INSET);
    gtk_overlay_add_overlay(GTK_OVERLAY(content), strip_);
  } else {
    GtkWidget* header = gtk_header_bar_new();
    gtk_header_bar_set_show_title_buttons(GTK_HEADER_BAR(header), FALSE);
    gtk_header_bar_pack_start(GTK_HEADER_BAR(header), box);
    if (options.hidden_title) gtk_header_bar_set_title_widget(GTK_HEADER_BAR(header), gtk_label_new(nullptr));
    gtk_window_set_titlebar(window_, header);
  }
  guards_ = std::make_unique<WindowGuards>(
      GuardedWindow{window_, view_, strip_, weak_from_this(), label_, options.url}, host_);
  gtk_overlay_add_overlay(GTK_OVERLAY(content), guards_->find.bar());
  // The smallest content area: the window cannot be made smaller than its child.
  if (options.min_inner_size)
    gtk_widget_set_size_request(content, options.min_inner_size->width, options.min_inner_size->height);
  gtk_window_set_child(window_, content);

  // The engine's document cannot be linked into the window's accessible tree with this
  // toolkit, so the web view is what a screen reader lands on: it is named after the page.
  gtk_accessible_update_property(GTK_ACCESSIBLE(view_), GTK_ACCESSIBLE_PROPERTY_LABEL, options.title.c_str(),
                                 -1);
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_page_title), nullptr);
  g_signal_connect(window_, "notify::fullscreened", G_CALLBACK(on_full_screen_changed), this);
  g_signal_connect(window_, "enable-debugging", G_CALLBACK(on_enable_debugging), this);
  add_window_keys();

  g_signal_connect(window_, "close-request", G_CALLBACK(on_close_request), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

  guards_->navigation.load(options.url);
  if (options.visible) gtk_window_present(window_);
}

GtkNativeWindow::~GtkNativeWindow() {
  destroy();
}

void GtkNativeWindow::destroy() {
  if (window_ == nullptr) return;
  quiet_ = true;
  gtk_window_destroy(window_);
}

Status GtkNativeWindow::alive() const {
  if (window_ == nullptr) return Error{"the window \"" + label_ + "\" has been destroyed"};
  return {};
}

Status GtkNativeWindow::hide() {
  if (Status s = alive(); !s.ok()) return s;
  gtk_widget_set_visible(GTK_WIDGET(window_), FALSE);
  return {};
}

void GtkNativeWindow::present() {
  // Desktops let a window take the focus from another application's only with the token of
  // the launch that asked for it (the window manager's focus-stealing rules).
  if (!activation_token_.empty()) gtk_window_set_startup_id(window_, activation_token_.c_str());
  gtk_window_present(window_);
}

Status GtkNativeWindow::show() {
  if (Status s = alive(); !s.ok()) return s;
  present();
  return {};
}

Status GtkNativeWindow::focus() {
  if (Status s = alive(); !s.ok()) return s;
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) return {};
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  if (surface != nullptr && GDK_IS_TOPLEVEL(surface) &&
      (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0)
    return {};
  present();
  return {};
}

Status GtkNativeWindow::minimize() {
  if (Status s = alive(); !s.ok()) return s;
  gtk_window_minimize(window_);
  return {};
}

Status GtkNativeWindow::request_close() {
  if (Status s = alive(); !s.ok()) return s;
  gtk_window_close(window_);
  return {};
}

Status GtkNativeWindow::inset_controls(double x, double y) {
  if (Status s = alive(); !s.ok()) return s;
  if (!overlay_) return Error{"the window \"" + label_ + "\" has the toolkit's own title bar"};
  gtk_widget_set_margin_start(strip_, static_cast<int>(x));
  gtk_widget_set_margin_top(strip_, static_cast<int>(y));
  return {};
}

Status GtkNativeWindow::start_dragging() {
  if (Status s = alive(); !s.ok()) return s;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_))));
  if (surface == nullptr || !GDK_IS_TOPLEVEL(surface) || pointer == nullptr)
    return Error{"the window \"" + label_ + "\" cannot be moved now"};
  double x = 0, y = 0;
  gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr);
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), pointer, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
  return {};
}

Status GtkNativeWindow::toggle_maximize() {
  if (Status s = alive(); !s.ok()) return s;
  if (gtk_window_is_maximized(window_))
    gtk_window_unmaximize(window_);
  else
    gtk_window_maximize(window_);
  return {};
}

void GtkNativeWindow::run_bridge_script(const std::string& script) {
  if (view_ != nullptr) run_in_bridge_world(view_, script);
}

Status GtkNativeWindow::popup_menu(const std::vector<MenuItem>& items, std::optional<Position> at) {
  if (Status s = alive(); !s.ok()) return s;
  if (Status s = popup_menus_.bind_items(items, host_.context().package.name); !s.ok()) return s;
  // A new context menu takes the place of the open one, as every native menu does, and the
  // old one goes at once: popovers left on the view would pile up, each making the next
  // costlier to show. It stops being the one shown first, so that its end cannot clear the
  // pointer to the new one.
  if (GtkWidget* previous = std::exchange(popup_, nullptr)) {
    g_object_remove_weak_pointer(G_OBJECT(previous), reinterpret_cast<gpointer*>(&popup_));
    gtk_popover_popdown(GTK_POPOVER(previous));
    gtk_widget_unparent(previous);
  }
  GtkWidget* popover = gtk_popover_menu_new_from_model(popup_menus_.model());
  popup_ = popover;
  g_object_add_weak_pointer(G_OBJECT(popover), reinterpret_cast<gpointer*>(&popup_));
  gtk_widget_set_parent(popover, GTK_WIDGET(view_));
  gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
  const Position point = at.value_or(
      Position{gtk_widget_get_width(GTK_WIDGET(view_)) / 2, gtk_widget_get_height(GTK_WIDGET(view_)) / 2});
  const GdkRectangle rect{point.x, point.y, 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(popover), &rect);
  // A closed context menu is of no more use; it goes once the activation it ran is over, at
  // the priority of the page's own messages, so that a busy page cannot put it off.
  g_signal_connect(popover, "closed", G_CALLBACK(+[](GtkPopover* closed, gpointer) {
                     g_idle_add_full(
                         G_PRIORITY_DEFAULT,
                         +[](gpointer widget) -> gboolean {
                           // One that a newer popup replaced has gone from the view already.
                           if (gtk_widget_get_parent(GTK_WIDGET(widget)) != nullptr)
                             gtk_widget_unparent(GTK_WIDGET(widget));
                           return G_SOURCE_REMOVE;
                         },
                         ref_of(closed).release(), drop_ref);
                   }),
                   nullptr);
  gtk_popover_popup(GTK_POPOVER(popover));
  return {};
}

void GtkNativeWindow::set_menu(GMenuModel* menu) {
  if (window_ == nullptr) return;
  set_main_menu(menu_button_, menu);
}

void GtkNativeWindow::run_editing_command(const char* command) {
  if (view_ != nullptr) webkit_web_view_execute_editing_command(view_, command);
}

void GtkNativeWindow::ask_to_leave(PageLeave::Answer answer) {
  if (guards_)
    guards_->leave.ask(std::move(answer));
  else
    answer(true);
}

void GtkNativeWindow::add_window_keys() {
  // As in browsers, for this run only: the page is laid out in fewer or more CSS pixels
  // (innerWidth); the engine keeps devicePixelRatio at the screen's.
  run_window_keys_after_page(window_,
                             {{"<Control>equal", zoom_in},
                              {"<Control>plus", zoom_in},
                              {"<Control>KP_Add", zoom_in},
                              {"<Control>minus", zoom_out},
                              {"<Control>KP_Subtract", zoom_out},
                              {"<Control>0", zoom_reset},
                              {"<Control>KP_0", zoom_reset},
                              {"<Control>p", print_page},
                              {"F11", toggle_full_screen}},
                             this);
  if (host_.context().config.build.developer_tools)
    run_window_keys_after_page(window_, {{"F12", show_inspector}}, this);
  // Ctrl+wheel zooms too: the engine hands the window the wheel events the page did not cancel
  // (a plain wheel scrolls the page, and stays there).
  GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
  gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_BUBBLE);
  g_signal_connect(wheel, "scroll", G_CALLBACK(on_wheel), this);
  gtk_widget_add_controller(GTK_WIDGET(window_), wheel);
}

gboolean GtkNativeWindow::on_wheel(GtkEventControllerScroll* controller, double /*dx*/, double dy,
                                   gpointer data) {
  if ((gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller)) & GDK_CONTROL_MASK) ==
      0)
    return FALSE;
  auto* self = static_cast<GtkNativeWindow*>(data);
  // A mouse wheel's notch is 1; a touchpad sends fractions, a step once they add up to one.
  self->wheel_ += dy;
  for (; self->wheel_ <= -1; self->wheel_ += 1) zoom_in(nullptr, nullptr, self);
  for (; self->wheel_ >= 1; self->wheel_ -= 1) zoom_out(nullptr, nullptr, self);
  return TRUE;
}

gboolean GtkNativeWindow::zoom_in(GtkWidget* /*window*/, GVariant* /*args*/, gpointer data) {
  WebKitWebView* view = static_cast<GtkNativeWindow*>(data)->view_;
  webkit_web_view_set_zoom_level(view, detail::zoom::zoomed_in(webkit_web_view_get_zoom_level(view)));
  return TRUE;
}

gboolean GtkNativeWindow::zoom_out(GtkWidget* /*window*/, GVariant* /*args*/, gpointer data) {
  WebKitWebView* view = static_cast<GtkNativeWindow*>(data)->view_;
  webkit_web_view_set_zoom_level(view, detail::zoom::zoomed_out(webkit_web_view_get_zoom_level(view)));
  return TRUE;
}

gboolean GtkNativeWindow::zoom_reset(GtkWidget* /*window*/, GVariant* /*args*/, gpointer data) {
  webkit_web_view_set_zoom_level(static_cast<GtkNativeWindow*>(data)->view_, detail::zoom::DEFAULT_LEVEL);
  return TRUE;
}

gboolean GtkNativeWindow::print_page(GtkWidget* /*window*/, GVariant* /*args*/, gpointer data) {
  static_cast<GtkNativeWindow*>(data)->guards_->print.print();
  return TRUE;
}

gboolean GtkNativeWindow::toggle_full_screen(GtkWidget* /*window*/, GVariant* /*args*/, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (gtk_window_is_fullscreen(self->window_))
    gtk_window_unfullscreen(self->window_);
  else
    gtk_window_fullscreen(self->window_);
  return TRUE;
}

gboolean GtkNativeWindow::show_inspector(GtkWidget* /*window*/, GVariant* /*args*/, gpointer data) {
  static_cast<GtkNativeWindow*>(data)->show_web_inspector();
  return TRUE;
}

void GtkNativeWindow::show_web_inspector() {
  webkit_web_inspector_show(webkit_web_view_get_inspector(view_));
}

gboolean GtkNativeWindow::on_enable_debugging(GtkWindow* window, gboolean toggle, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // The toolkit's inspector would let anyone at the keyboard change the window's widgets, the
  // web view's settings among them: never. Its key, Ctrl+Shift+I, is the page's developer's
  // way to the web inspector in a development run, and the page's alone otherwise.
  // The signal has no accumulator: the toolkit's own handler would still run after a TRUE.
  g_signal_stop_emission_by_name(window, "enable-debugging");
  if (!toggle && self->host_.context().config.build.developer_tools) self->show_web_inspector();
  return TRUE;
}

// Full-screen content has the whole screen, whoever made the window full screen (the page
// through the engine, F11); the controls come back where they were when it leaves.
void GtkNativeWindow::on_full_screen_changed(GtkWindow* window, GParamSpec* /*pspec*/, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (self->strip_ != nullptr) gtk_widget_set_visible(self->strip_, !gtk_window_is_fullscreen(window));
}

void GtkNativeWindow::on_page_title(WebKitWebView* view, GParamSpec* /*pspec*/, gpointer /*data*/) {
  const char* title = webkit_web_view_get_title(view);
  if (title != nullptr && *title != '\0')
    gtk_accessible_update_property(GTK_ACCESSIBLE(view), GTK_ACCESSIBLE_PROPERTY_LABEL, title, -1);
}

gboolean GtkNativeWindow::on_close_request(GtkWindow* /*window*/, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (self->quiet_) return FALSE;
  bool prevented = false;
  self->host_.window_event(self->shared_from_this(), CloseRequested(prevented));
  return prevented ? TRUE : FALSE;
}

void GtkNativeWindow::on_active_changed(GObject* window, GParamSpec* /*pspec*/, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (self->quiet_) return;
  bool active = gtk_window_is_active(GTK_WINDOW(window)) != FALSE;
  self->host_.window_event(self->shared_from_this(), FocusChanged{active});
}

void GtkNativeWindow::on_destroy(GtkWidget* /*window*/, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  g_signal_handlers_disconnect_by_data(self->window_, self);
  g_signal_handlers_disconnect_by_data(self->view_, self);
  if (self->popup_ != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(self->popup_), reinterpret_cast<gpointer*>(&self->popup_));
  self->popup_ = nullptr;
  self->guards_.reset();
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->strip_ = nullptr;
  self->menu_button_ = nullptr;
  if (!self->quiet_) self->host_.window_event(self->shared_from_this(), Destroyed{});
}

}  // namespace webshell::gtk
