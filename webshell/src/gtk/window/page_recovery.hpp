#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "gtk/glib_ownership.hpp"
#include "gtk/window/question_dialog.hpp"
#include "platform/crash_reload_policy.hpp"

namespace webshell::gtk {

// Brings a window's page back when its web process dies or hangs, instead of leaving the
// last frame on the screen with nothing behind it. A crash reloads the page at the address
// it showed; repeated crashes, and a page that stays unresponsive, ask the user in a dialog
// over the window. Lives as long as the window's web view.
class PageRecovery {
 public:
  // `start_url` is reloaded when the page crashed before it had an address of its own.
  PageRecovery(GtkWindow* window, WebKitWebView* view, std::string start_url);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

 private:
  enum class Question { none, stopped, not_responding };

  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_responsive_changed(GObject* view, GParamSpec* pspec, gpointer self);
  static void on_response(GtkDialog* dialog, int response, gpointer self);
  static gboolean on_dialog_close(GtkWindow* dialog, gpointer self);

  void reload();
  void reload_hung_page();
  void wait_for_hung_page(unsigned seconds);
  void ask(Question question);
  void close_dialog();
  void stop_hang_timer();

  GtkWindow* window_;
  ObjectRef<WebKitWebView> view_;
  std::string start_url_;
  detail::CrashReloadPolicy crashes_;
  Question asking_ = Question::none;
  QuestionDialog dialog_;
  guint hang_timer_ = 0;
};

}  // namespace webshell::gtk
