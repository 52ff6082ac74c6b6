#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "gtk/glib_ownership.hpp"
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

// No page turns into a `file:` page: a window that shows another kind of page refuses any
// load of one (a link of the page's, or a redirect), so that nothing the user had open is
// replaced with a file of theirs. Drops never load anything (PageDrops). Lives as long as
// the web view.
class FileNavigationGuard {
 public:
  explicit FileNavigationGuard(WebKitWebView* view);
  ~FileNavigationGuard();
  FileNavigationGuard(const FileNavigationGuard&) = delete;
  FileNavigationGuard& operator=(const FileNavigationGuard&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  bool refused(WebKitNavigationAction* action) const;

  ObjectRef<WebKitWebView> view_;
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
