/*
 * Answers three kinds of request from a web view before the engine's default handling does:
 * permissions, navigations to files and script dialogs. Each guard connects one handler to the
 * view when built and disconnects it by its own address when destroyed. A handler that returns
 * TRUE has settled the request; FALSE passes it on to other handlers or the engine.
 */
#include "gtk/window/page_guards.hpp"

namespace webshell::gtk {
namespace {

bool is_file_address(const char* uri) {
  return uri != nullptr && g_ascii_strncasecmp(uri, "file:", 5) == 0;
}

}  // namespace

EnginePermissionGuard::EnginePermissionGuard(WebKitWebView* view, std::string window, BackendHost& host)
    : view_(ref_of(view)), window_(std::move(window)), host_(host) {
  g_signal_connect(view_.get(), "permission-request", G_CALLBACK(on_permission_request), this);
}

EnginePermissionGuard::~EnginePermissionGuard() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

// Both branches answer the request at once, hence TRUE in either case. A view without an address
// is reported to the host with an empty one.
gboolean EnginePermissionGuard::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                                      gpointer data) {
  auto* self = static_cast<EnginePermissionGuard*>(data);
  const char* top = webkit_web_view_get_uri(view);
  const PageAsk what =
      WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) ? PageAsk::clipboard_read : PageAsk::engine_permission;
  if (self->host_.page_refusal({.what = what, .window = self->window_, .top = top != nullptr ? top : ""}))
    webkit_permission_request_deny(request);
  else
    webkit_permission_request_allow(request);
  return TRUE;
}

FileNavigationGuard::FileNavigationGuard(WebKitWebView* view) : view_(ref_of(view)) {
  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
}

FileNavigationGuard::~FileNavigationGuard() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

// From an https: page, a file: target is refused. With no address shown yet the load goes ahead,
// so a window can start on a file.
bool FileNavigationGuard::refused(WebKitNavigationAction* action) const {
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const char* shown = webkit_web_view_get_uri(view_.get());
  // A window started on a file: page may go on to others.
  return is_file_address(target) && shown != nullptr && shown[0] != '\0' && !is_file_address(shown);
}

gboolean FileNavigationGuard::on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                               WebKitPolicyDecisionType type, gpointer data) {
  // This test must precede the cast: a response decision is a different class and carries no
  // navigation action.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (!static_cast<FileNavigationGuard*>(data)->refused(action)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

ScriptDialogGuard::ScriptDialogGuard(WebKitWebView* view) : view_(ref_of(view)) {
  g_signal_connect(view_.get(), "script-dialog", G_CALLBACK(on_script_dialog), this);
}

ScriptDialogGuard::~ScriptDialogGuard() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

gboolean ScriptDialogGuard::on_script_dialog(WebKitWebView* /*view*/, WebKitScriptDialog* dialog, gpointer) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog, FALSE); return TRUE;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:  // no text given: the page gets null
      return TRUE;
    // PageLeave handles this type on the same signal and returns FALSE for the others, so the two
    // work in whichever order they were connected.
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: return FALSE;
  }
  return FALSE;
}

}  // namespace webshell::gtk
