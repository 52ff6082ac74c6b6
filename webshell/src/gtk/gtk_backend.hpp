#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <vector>

#include "gtk_menu.hpp"
#include "gtk_window.hpp"
#include "webshell/backend.hpp"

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
  void shut_down() override;

 private:
  static void on_activate(GApplication* app, gpointer self);
  void perform(const MenuItem& item);
  std::shared_ptr<GtkNativeWindow> front_window() const;

  BackendHost* host_ = nullptr;
  GtkApplication* app_ = nullptr;
  std::unique_ptr<MenuBinding> menu_;
  std::unique_ptr<MenuBinding> popup_;  // the context menu shown last, of any window
  std::vector<std::weak_ptr<GtkNativeWindow>> windows_;
  bool started_ = false;
  int exit_code_ = 0;
};

}  // namespace webshell::gtk
