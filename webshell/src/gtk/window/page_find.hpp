#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {

// Find in the page, for pages without a find of their own: Ctrl+F (when the page leaves it)
// opens a bar at the window's top right, away from the window controls, with the number of
// matches; Enter, F3 and Ctrl+G go to the next match, with Shift to the one before; Escape
// closes it and gives the keys back to the page. The engine's find controller does the
// finding and highlights the matches. Lives as long as the window's web view.
class PageFind {
 public:
  PageFind(GtkWindow* window, WebKitWebView* view);
  ~PageFind();
  PageFind(const PageFind&) = delete;
  PageFind& operator=(const PageFind&) = delete;

  // The bar, to be laid over the page.
  GtkWidget* bar() const { return bar_; }

 private:
  static gboolean open(GtkWidget* window, GVariant* args, gpointer self);
  static gboolean next(GtkWidget* window, GVariant* args, gpointer self);
  static gboolean previous(GtkWidget* window, GVariant* args, gpointer self);
  static void on_changed(GtkSearchEntry* entry, gpointer self);
  static void on_counted(WebKitFindController* finder, guint matches, gpointer self);
  static gboolean on_entry_key(GtkEventControllerKey* keys, guint key, guint code, GdkModifierType state,
                               gpointer self);
  void search(const char* text);
  void close();
  void step(bool forward);

  ObjectRef<WebKitWebView> view_;
  WebKitFindController* finder_;  // the view's
  GtkWidget* bar_;                // owned by the window once laid over the page
  GtkWidget* entry_;
  GtkWidget* count_;
};

}  // namespace webshell::gtk
