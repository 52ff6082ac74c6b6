#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>

#include "gtk/glib_ownership.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::gtk {

// The engine's context menu, cut to what fits an application window rather than a browser
// tab: no Back, Forward, Stop or Reload, nothing that opens windows or downloads, no
// control-character submenu. Editing, spelling, emoji, copying and media controls stay;
// "Open Link" opens the address in the desktop's browser and is there only when the page
// could open it so itself; "Inspect Element" only with developer tools. A page that cancels
// its `contextmenu` event gets no menu from the engine at all. Lives as long as the web view.
class AppContextMenu {
 public:
  AppContextMenu(WebKitWebView* view, std::weak_ptr<NativeWindow> window, BackendHost& host);
  ~AppContextMenu();
  AppContextMenu(const AppContextMenu&) = delete;
  AppContextMenu& operator=(const AppContextMenu&) = delete;

 private:
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, WebKitHitTestResult* hit,
                                  gpointer self);
  static void on_open_link(GSimpleAction* action, GVariant* address, gpointer self);

  void fit(WebKitContextMenu* menu, WebKitHitTestResult* hit);

  ObjectRef<WebKitWebView> view_;
  std::weak_ptr<NativeWindow> window_;
  BackendHost& host_;
  ObjectRef<GSimpleAction> open_link_;
};

}  // namespace webshell::gtk
