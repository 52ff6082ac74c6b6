#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "glib_ownership.hpp"

namespace webshell::gtk {

// Text that another program put on the clipboard reaches pages as plain text, whatever form
// it came in. The engine lists for a paste only the forms the program named: text offered
// only as UTF8_STRING (terminals, xclip) gives the page's paste event no `text/plain`, and
// markup offered alone gives it the raw tags as its text. So, as soon as another program
// offers text that way and nothing but text, the shell reads it and offers the same content
// again as `text/plain` (made from the markup when there is only markup) besides `text/html`:
// what the user copied is unchanged, and every paste sees it in the usual forms. A clipboard
// with anything else on it (pictures, files) is left as it is. Reads are bounded in size.
class ForeignClipboard {
 public:
  explicit ForeignClipboard(GdkDisplay* display);
  ~ForeignClipboard();
  ForeignClipboard(const ForeignClipboard&) = delete;
  ForeignClipboard& operator=(const ForeignClipboard&) = delete;

 private:
  struct Reading;

  static void on_changed(GdkClipboard* clipboard, gpointer self);
  static void on_stream(GObject* clipboard, GAsyncResult* result, gpointer reading);
  // Reads the next form the reading still needs, or offers what it read.
  void next(const std::shared_ptr<Reading>& reading);
  void offer(const Reading& reading);

  GdkClipboard* clipboard_;  // the display's
  ObjectRef<GCancellable> cancel_;
  unsigned generation_ = 0;  // counts the clipboard's changes
};

}  // namespace webshell::gtk
