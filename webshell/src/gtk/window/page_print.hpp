#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <memory>
#include <string>

#include "gtk/glib_ownership.hpp"
#include "gtk/window/user_actions.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::gtk {

// Printing a window's page, from the page (`window.print()`) and from Ctrl+P alike: the
// toolkit's print dialog over the window, whose "Print to File" proposes a PDF named after
// the page in the user's documents folder (home without one), never the program's working
// folder. The page's own print() is the page gate's to allow: only the pages granted commands
// print, once for each thing the user did in the window since the last print dialog closed,
// so that no page brings the dialog back without end. Lives as long as the window's web view.
class PagePrint {
 public:
  PagePrint(GtkWindow* window, WebKitWebView* view, std::string window_label, BackendHost& host,
            const UserActions& actions);
  ~PagePrint();
  PagePrint(const PagePrint&) = delete;
  PagePrint& operator=(const PagePrint&) = delete;

  // Opens the print dialog for the page: the user asked for it.
  void print();

 private:
  static gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer self);
  // Shows the dialog for `operation` and returns once it is closed.
  void run_dialog(WebKitPrintOperation* operation);
  void propose_file(WebKitPrintOperation* operation);

  GtkWindow* window_;
  ObjectRef<WebKitWebView> view_;
  std::string window_label_;
  BackendHost& host_;
  const UserActions& actions_;
  std::uint64_t answered_ = 0;  // the user's actions when the last print dialog closed
  // False once this object is gone: the dialog runs a loop of its own, from which anything may
  // have happened by the time it returns.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace webshell::gtk
