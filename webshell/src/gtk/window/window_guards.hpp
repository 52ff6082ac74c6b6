#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "gtk/window/app_context_menu.hpp"
#include "gtk/window/controls_area.hpp"
#include "gtk/window/download_guard.hpp"
#include "gtk/window/gtk_bridge.hpp"
#include "gtk/window/local_navigation_guard.hpp"
#include "gtk/window/page_drops.hpp"
#include "gtk/window/page_find.hpp"
#include "gtk/window/page_guards.hpp"
#include "gtk/window/page_leave.hpp"
#include "gtk/window/page_print.hpp"
#include "gtk/window/page_recovery.hpp"
#include "gtk/window/user_actions.hpp"

#include "webshell/backend/backend.hpp"

namespace webshell::gtk {

// What one window's widgets are given, for the guards of its page.
struct GuardedWindow {
  GtkWindow* window;
  WebKitWebView* view;
  GtkWidget* strip;  // the controls' strip over the page; null with a title bar of the toolkit's
  std::weak_ptr<NativeWindow> native;
  const std::string& label;
  const std::string& start_url;
};

// Everything that stands between one window's page and the user and the desktop, each for
// one kind of thing the page does or asks for. Made in one piece once the window's widgets
// exist, and let go of in one piece when the window is destroyed, before its widgets go.
//
// The members are made in the order they are declared and torn down in the reverse one, and
// both orders matter:
// - of the handlers of one signal, the first one connected runs first and may end it: of the
//   view's "decide-policy", the local navigation guard decides before the file navigation
//   guard, and that one before the download guard; of its "script-dialog", the question
//   before leaving is asked before the dialog guard answers the rest;
// - printing counts the user's presses, so those are counted before it is made and until
//   after it has gone.
// A guard added later goes at the end unless one of these says otherwise.
struct WindowGuards {
  WindowGuards(const GuardedWindow& w, BackendHost& host)
      : find(w.window, w.view),
        controls_area(w.window, w.view, w.strip),
        actions(w.window),
        bridge(w.view, w.native, host),
        recovery(w.window, w.view, w.start_url),
        leave(w.window, w.view, host.context().config.identity.product_name),
        navigation(w.view),
        context_menu(w.view, w.native, host),
        print(w.window, w.view, w.label, host, actions),
        permissions(w.view, w.label, host),
        file_navigation(w.view),
        drops(w.window, w.view),
        script_dialogs(w.view),
        downloads(w.view, w.label, host) {}
  WindowGuards(const WindowGuards&) = delete;
  WindowGuards& operator=(const WindowGuards&) = delete;

  PageFind find;
  ControlsArea controls_area;
  UserActions actions;
  BridgeConnection bridge;
  PageRecovery recovery;
  PageLeave leave;
  LocalNavigationGuard navigation;
  AppContextMenu context_menu;
  PagePrint print;
  EnginePermissionGuard permissions;
  FileNavigationGuard file_navigation;
  PageDrops drops;
  ScriptDialogGuard script_dialogs;
  DownloadGuard downloads;
};

}  // namespace webshell::gtk
