#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {

// Keeps pages off the shell's own origin. Its pages get the local grants, so only the shell
// may put one in the view: a load the shell asked for through `load`, and that page reloading
// itself ("Try again"). Every other navigation there, by a page or any of its frames (address,
// link, form, new window, frame source, history), is refused.
class LocalNavigationGuard {
 public:
  explicit LocalNavigationGuard(WebKitWebView* view);
  ~LocalNavigationGuard();
  LocalNavigationGuard(const LocalNavigationGuard&) = delete;
  LocalNavigationGuard& operator=(const LocalNavigationGuard&) = delete;

  // Loads `uri` in the view as the shell's own request.
  void load(const std::string& uri);

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  bool allowed(WebKitNavigationAction* action);

  ObjectRef<WebKitWebView> view_;
  gulong handler_ = 0;
  // The local address the shell asked for, until the navigation to it has been decided.
  std::optional<std::string> asked_;
};

}  // namespace webshell::gtk
