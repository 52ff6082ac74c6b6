#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {

// Text that another program put on the clipboard reaches pages as plain text, whatever form
// it came in. The engine lists for a paste only the forms the program named: text offered
// only as UTF8_STRING (terminals, xclip) gives the page's paste event no `text/plain`, and
// markup offered alone gives it the raw tags as its text. So, as soon as another program
// offers text that way and nothing but text, the shell reads it and offers the same content
// again as `text/plain` (made from the markup when there is only markup) besides `text/html`:
// what the user copied is unchanged, and every paste sees it in the usual forms. A clipboard
// with anything else on it (pictures, files) is left as it is. Reads are bounded in size.
//
// Offering it again makes the shell the clipboard's owner, and the program it came from lets
// go of it: the text then lives as long as the shell does. So the shell does it only while one
// of its windows is active, where the user is about to paste (when a window becomes active, and
// on changes while it is), never for what programs copy between themselves while the shell is
// in the background.
class ForeignClipboard {
 public:
  explicit ForeignClipboard(GdkDisplay* display);
  ~ForeignClipboard();
  ForeignClipboard(const ForeignClipboard&) = delete;
  ForeignClipboard& operator=(const ForeignClipboard&) = delete;

 private:
  struct Reading;

  static void on_changed(GdkClipboard* clipboard, gpointer self);
  static void on_toplevels(GListModel* toplevels, guint position, guint removed, guint added, gpointer self);
  static void on_active(GObject* window, GParamSpec* property, gpointer self);
  static void on_stream(GObject* clipboard, GAsyncResult* result, gpointer reading);
  bool shell_active() const;
  // Starts reading another program's text when it needs offering again and the shell is active.
  void look();
  // Reads the next form the reading still needs, or offers what it read.
  void next(const std::shared_ptr<Reading>& reading);
  void offer(const Reading& reading);

  GdkClipboard* clipboard_;  // the display's
  GListModel* toplevels_;    // the toolkit's windows
  ObjectRef<GCancellable> cancel_;
  unsigned generation_ = 0;  // counts the clipboard's changes
  unsigned read_ = ~0U;      // the change last read, so that it is read once
};

}  // namespace webshell::gtk
