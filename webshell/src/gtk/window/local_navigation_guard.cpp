#include "gtk/window/local_navigation_guard.hpp"

#include "webshell/app/local_origin.hpp"
#include "webshell/url/url.hpp"

namespace webshell::gtk {
namespace {

// The address as the shell's URL parser writes it, so that the shell's request and the
// engine's copy of it compare equal; nothing when it does not parse.
std::optional<Url> parsed(const char* uri) {
  if (uri == nullptr) return std::nullopt;
  if (auto url = Url::parse(uri)) return *std::move(url);
  return std::nullopt;
}

bool is_local(const std::optional<Url>& url) {
  return url && url->scheme() == LOCAL_SCHEME;
}

}  // namespace

LocalNavigationGuard::LocalNavigationGuard(WebKitWebView* view) : view_(ref_of(view)) {
  handler_ = g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
}

LocalNavigationGuard::~LocalNavigationGuard() {
  // The reference keeps the view an object until here, even when its window went first.
  g_signal_handler_disconnect(view_.get(), handler_);
}

void LocalNavigationGuard::load(const std::string& uri) {
  std::optional<Url> url = parsed(uri.c_str());
  if (is_local(url)) asked_ = url->href();
  webkit_web_view_load_uri(view_.get(), uri.c_str());
}

bool LocalNavigationGuard::allowed(WebKitNavigationAction* action) {
  std::optional<Url> target =
      parsed(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  if (!is_local(target)) return true;
  if (asked_ && *asked_ == target->href()) {
    asked_.reset();
    return true;
  }
  // Only the shell's own page is ever on the local origin, and frames never are, so a reload
  // there is that page reloading itself.
  return webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD &&
         is_local(parsed(webkit_web_view_get_uri(view_.get())));
}

gboolean LocalNavigationGuard::on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                                WebKitPolicyDecisionType type, gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (static_cast<LocalNavigationGuard*>(self)->allowed(action)) return FALSE;  // the engine's own rules
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace webshell::gtk
