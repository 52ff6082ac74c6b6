#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtk/glib_ownership.hpp"
#include "gtk/window/question_dialog.hpp"

namespace webshell::gtk {

// Asks a window's page whether it may be left, the way a browser does before it closes a
// tab: the page runs its `beforeunload`; a page that asks to stay gets a question over the
// window ("Quit <product>?"), whose default answer keeps the page as it was. A page that does
// not answer within a short bound (a script in an endless loop) is left. A page that asks to
// stay when it is about to go in the window (a link, a reload) gets the same kind of question,
// "Leave this page?", instead of the engine's own dialog. Lives as long as the window's web
// view.
class PageLeave {
 public:
  // `answer(true)` once the page may be left, `answer(false)` when the user kept it.
  using Answer = std::function<void(bool leave)>;

  PageLeave(GtkWindow* window, WebKitWebView* view, std::string product_name);
  ~PageLeave();  // an open question goes unanswered
  PageLeave(const PageLeave&) = delete;
  PageLeave& operator=(const PageLeave&) = delete;

  // Asks the page. While a question is open, a second ask brings its dialog forward and the
  // first answer goes to both.
  void ask(Answer answer);

 private:
  static void on_close(WebKitWebView* view, gpointer self);
  static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static void on_response(GtkDialog* dialog, int response, gpointer self);

  void settle(bool leave);
  void stop_timer();

  GtkWindow* window_;
  ObjectRef<WebKitWebView> view_;
  std::string product_name_;
  std::vector<Answer> waiting_;
  guint timer_ = 0;
  QuestionDialog question_;  // ours, over the window
  std::unique_ptr<WebKitScriptDialog, Release<webkit_script_dialog_unref>> page_dialog_;
};

}  // namespace webshell::gtk
