#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>

#include "gtk/application/gtk_menu.hpp"
#include "gtk/window/page_leave.hpp"
#include "gtk/window/window_guards.hpp"

#include "webshell/backend/backend.hpp"

namespace webshell::gtk {

// One GTK window holding one web view. The overlay form puts the web view under the whole
// window and floats a strip with the window controls and the menu button over it; the
// visible form uses a header bar with the same contents.
class GtkNativeWindow final : public NativeWindow, public std::enable_shared_from_this<GtkNativeWindow> {
 public:
  // Builds the widgets and starts loading; the window is shown if the options say so.
  // `activation_token` is the backend's: the desktop's token for the launch being handled,
  // used whenever the window is brought forward (empty when none).
  static std::shared_ptr<GtkNativeWindow> create(GtkApplication* app, BackendHost& host,
                                                 const WindowOptions& options, GMenuModel* menu,
                                                 MenuBinding& popup_menus,
                                                 const std::string& activation_token);
  ~GtkNativeWindow() override;

  const std::string& label() const override { return label_; }
  Status hide() override;
  Status show() override;
  Status focus() override;
  Status minimize() override;
  Status request_close() override;
  Status inset_controls(double x, double y) override;
  Status start_dragging() override;
  Status toggle_maximize() override;
  Result<WindowState> state() const override;
  Result<MonitorLayout> monitors() const override;
  Result<Rect> webview_bounds() const override;
  Status toggle_inspector() override;
  Status popup_menu(const std::vector<MenuItem>& items, std::optional<Position> at) override;
  void run_bridge_script(const std::string& script) override;

  void set_menu(GMenuModel* menu);
  void run_editing_command(const char* command);
  // Asks the page whether it may be left (its beforeunload, and the user when it asks to
  // stay); `answer` runs on the main thread, never when the window went first.
  void ask_to_leave(PageLeave::Answer answer);
  GtkWindow* gtk_window() const { return window_; }
  // Reports nothing more to the host; used while the backend shuts down.
  void go_quiet() { quiet_ = true; }
  void destroy();

 private:
  GtkNativeWindow(BackendHost& host, std::string label, MenuBinding& popup_menus,
                  const std::string& activation_token)
      : host_(host),
        label_(std::move(label)),
        popup_menus_(popup_menus),
        activation_token_(activation_token) {}
  void build(GtkApplication* app, const WindowOptions& options, GMenuModel* menu);
  Status alive() const;
  void present();

  static void on_page_title(WebKitWebView* view, GParamSpec* pspec, gpointer unused);
  // The controls over the page go while the window is full screen, whoever asked for it (the
  // page, F11, a command).
  static void on_full_screen_changed(GtkWindow* window, GParamSpec* pspec, gpointer self);
  static gboolean on_enable_debugging(GtkWindow* window, gboolean toggle, gpointer self);
  // The window's own keys, run when the page leaves them.
  static gboolean zoom_in(GtkWidget* window, GVariant* args, gpointer self);
  static gboolean zoom_out(GtkWidget* window, GVariant* args, gpointer self);
  static gboolean zoom_reset(GtkWidget* window, GVariant* args, gpointer self);
  static gboolean print_page(GtkWidget* window, GVariant* args, gpointer self);
  static gboolean toggle_full_screen(GtkWidget* window, GVariant* args, gpointer self);
  static gboolean show_inspector(GtkWidget* window, GVariant* args, gpointer self);
  void add_window_keys();
  static gboolean on_wheel(GtkEventControllerScroll* controller, double dx, double dy, gpointer self);
  void show_web_inspector();
  static gboolean on_close_request(GtkWindow* window, gpointer self);
  static void on_active_changed(GObject* window, GParamSpec* pspec, gpointer self);
  static void on_destroy(GtkWidget* window, gpointer self);

  BackendHost& host_;
  std::string label_;
  MenuBinding& popup_menus_;  // the backend's, which outlives its windows
  // The backend's token of the launch being handled. Read only while the window is alive, and
  // the backend destroys every window it made before it goes.
  const std::string& activation_token_;
  bool overlay_ = false;
  bool quiet_ = false;
  GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
  WebKitWebView* view_ = nullptr;
  GtkWidget* strip_ = nullptr;
  GtkMenuButton* menu_button_ = nullptr;
  double wheel_ = 0;                      // Ctrl+wheel scrolled since the last zoom step
  GtkWidget* popup_ = nullptr;            // the page's context menu shown last; cleared by GTK when it goes
  std::unique_ptr<WindowGuards> guards_;  // from build until the window is destroyed
};

}  // namespace webshell::gtk
