#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "glib_ownership.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::gtk {

// What a page or frame asks the engine for besides printing and downloads (reading the
// clipboard after a click, location, camera and microphone, notifications of frames, storage
// access) is decided by the application's page gate from the page the window shows; reads of
// the clipboard from frames of another origin never get this far (see frame_rules.cpp). Lives
// as long as the window's web view.
class EnginePermissionGuard {
 public:
  EnginePermissionGuard(WebKitWebView* view, std::string window, BackendHost& host);
  ~EnginePermissionGuard();
  EnginePermissionGuard(const EnginePermissionGuard&) = delete;
  EnginePermissionGuard& operator=(const EnginePermissionGuard&) = delete;

 private:
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);

  ObjectRef<WebKitWebView> view_;
  std::string window_;
  BackendHost& host_;
};

// A file or link dropped on a page that does not take the drop makes the engine load it in
// place of the app, with whatever the user had not saved. This refuses such loads: any load
// of a `file:` page while the window shows another kind of page, and a load nobody clicked for
// that starts while something is being dragged over the view. Lives as long as the web view.
class DropNavigationGuard {
 public:
  explicit DropNavigationGuard(WebKitWebView* view);
  ~DropNavigationGuard();
  DropNavigationGuard(const DropNavigationGuard&) = delete;
  DropNavigationGuard& operator=(const DropNavigationGuard&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_drag_motion(GtkDropControllerMotion* motion, double x, double y, gpointer self);
  bool refused(WebKitNavigationAction* action) const;

  ObjectRef<WebKitWebView> view_;
  GtkEventController* drags_;  // owned by the view
  gint64 last_drag_ = 0;       // monotonic microseconds; 0: never
};

// The engine's own script dialogs never appear: a modal window titled with the page's address
// looks like the application's own and holds up the page until it is answered. The top
// page's `alert` and `confirm` are the shell's (its dialog commands); what still reaches the
// engine (those of frames, whatever their origin, and `prompt`) is answered at once with
// nothing shown: `alert` returns, `confirm` is false, `prompt` is null. The question before a
// page is left is PageLeave's. Lives as long as the window's web view.
class ScriptDialogGuard {
 public:
  explicit ScriptDialogGuard(WebKitWebView* view);
  ~ScriptDialogGuard();
  ScriptDialogGuard(const ScriptDialogGuard&) = delete;
  ScriptDialogGuard& operator=(const ScriptDialogGuard&) = delete;

 private:
  static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);

  ObjectRef<WebKitWebView> view_;
};

}  // namespace webshell::gtk
