#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <vector>

#include "gtk/application/end_signals.hpp"
#include "gtk/application/gtk_menu.hpp"
#include "gtk/desktop/desktop_appearance.hpp"
#include "gtk/desktop/desktop_services.hpp"
#include "gtk/desktop/foreign_clipboard.hpp"
#include "gtk/glib_ownership.hpp"
#include "gtk/window/gtk_window.hpp"
#include "instance/instance_listener.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::gtk {

// GTK 4 and WebKitGTK: a GtkApplication keyed to the application identifier, run on the
// thread that builds it.
class GtkBackend final : public Backend {
 public:
  GtkBackend() = default;
  ~GtkBackend() override;
  GtkBackend(const GtkBackend&) = delete;
  GtkBackend& operator=(const GtkBackend&) = delete;

  Status start(BackendHost& host) override;
  int run() override;
  void quit(int code) override;
  void wake() override;
  Result<std::shared_ptr<NativeWindow>> create_window(const WindowOptions& options) override;
  Status set_menu(const Menu& menu) override;
  void create_status_item(const StatusItemState& state, StatusItemClicked clicked,
                          StatusItemReady ready) override;
  void shut_down() override;
  platform::Desktop& desktop() override { return desktop_; }
  Launch launch() const override;
  InstanceClaim claim_instance(const std::string& identifier, HandOverSink sink) override;

 private:
  static void on_activate(GApplication* app, gpointer self);
  // An item of any of the shell's menus was chosen.
  void activated(const MenuItem& item);
  void perform(const MenuItem& item);
  // Quit from the menu (or its key): every page is asked whether it may be left first.
  void quit_when_pages_agree();
  void close_print_dialogs();
  void ask_pages_to_leave(std::vector<std::weak_ptr<GtkNativeWindow>> windows);
  std::shared_ptr<GtkNativeWindow> front_window() const;

  BackendHost* host_ = nullptr;
  GtkDesktop desktop_;
  ObjectRef<GtkApplication> app_;
  std::unique_ptr<MenuBinding> menu_;
  std::unique_ptr<MenuBinding> popup_;             // the context menu shown last, of any window
  std::unique_ptr<EndSignals> end_signals_;        // while the run loop runs
  std::unique_ptr<DesktopAppearance> appearance_;  // from start until shut down
  std::unique_ptr<ForeignClipboard> clipboard_;    // from start until shut down
  std::vector<std::weak_ptr<GtkNativeWindow>> windows_;
  bool started_ = false;
  int exit_code_ = 0;
  // The desktop's token for this process's own launch, kept before the toolkit takes it
  // from the environment; sent along when this copy hands over.
  std::string own_activation_token_;
  // Main thread only: the token of the later copy's launch being handled.
  std::string activation_token_;
  // Last: the listener's thread uses the members above until it is stopped.
  std::unique_ptr<detail::InstanceListener> instance_listener_;
};

}  // namespace webshell::gtk
