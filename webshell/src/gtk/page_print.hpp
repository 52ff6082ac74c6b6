#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "glib_ownership.hpp"

namespace webshell::gtk {

// Printing a window's page, from the page (`window.print()`) and from Ctrl+P alike: the
// toolkit's print dialog over the window, whose "Print to File" proposes a PDF named after
// the page in the user's documents folder (home without one), never the program's working
// folder. Lives as long as the window's web view.
class PagePrint {
 public:
  PagePrint(GtkWindow* window, WebKitWebView* view);
  ~PagePrint();
  PagePrint(const PagePrint&) = delete;
  PagePrint& operator=(const PagePrint&) = delete;

  // Opens the print dialog for the page, as the page's own window.print() does.
  void print();

 private:
  static gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer self);
  void propose_file(WebKitPrintOperation* operation);

  GtkWindow* window_;
  ObjectRef<WebKitWebView> view_;
};

}  // namespace webshell::gtk
