#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstddef>
#include <memory>
#include <string>

#include "gtk/glib_ownership.hpp"
#include "webshell/base/page_bounds.hpp"

namespace webshell::gtk {

// Every drop onto a window's page, from a file manager or any other program, is the shell's,
// never the engine's: the engine would load a dropped link or file in place of the app, and
// hands the page no dropped files. The page gets the drag's events as in a browser, with
// dropped files as File objects (webshell/js/page_drops.js); nothing dropped is ever loaded.
// The files are read off the main thread, within MAX_DROPPED_FILES and MAX_DROPPED_BYTES.
// After a drop the window is brought forward, ready for keys. Lives as long as the window's
// web view.
class PageDrops {
 public:
  PageDrops(GtkWindow* window, WebKitWebView* view);
  ~PageDrops();
  PageDrops(const PageDrops&) = delete;
  PageDrops& operator=(const PageDrops&) = delete;

 private:
  struct Reading;

  static GdkDragAction on_motion(GtkDropTargetAsync* target, GdkDrop* drop, double x, double y,
                                 gpointer self);
  static void on_peek_stream(GObject* drop, GAsyncResult* result, gpointer self);
  static void on_peek_chunk(GObject* stream, GAsyncResult* result, gpointer self);
  static void on_leave(GtkDropTargetAsync* target, GdkDrop* drop, gpointer self);
  static gboolean on_drop(GtkDropTargetAsync* target, GdkDrop* drop, double x, double y, gpointer self);
  static void on_stream(GObject* drop, GAsyncResult* result, gpointer reading);
  static void on_files(GObject* source, GAsyncResult* result, gpointer reading);

  // Tells the page the drag moved, once its kind is known.
  void moved();
  void classified(GdkDrop* drop, bool files);
  // What was read of a drop, by the type it was offered as.
  void dropped(const std::shared_ptr<Reading>& reading);
  void deliver(const Reading& reading, const std::string& files_json);
  void refuse(const Reading& reading, const std::string& why);
  void run(const std::string& call);

  GtkWindow* window_;
  ObjectRef<WebKitWebView> view_;
  GtkEventController* target_;  // owned by the view
  ObjectRef<GCancellable> cancel_;
  // The drag over the view, what it holds as the page names it (empty until known) and where
  // it was last, in the page's pixels.
  ObjectRef<GdkDrop> drag_;
  std::string kinds_;
  double at_x_ = 0;
  double at_y_ = 0;
};

}  // namespace webshell::gtk
