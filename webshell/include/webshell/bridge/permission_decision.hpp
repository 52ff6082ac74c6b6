#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/bridge/permissions.hpp"
#include "webshell/url/url.hpp"

namespace webshell {

// Where a bridge call comes from: a page the shell serves itself (local), or a remote
// page with its current address.
class CallOrigin {
 public:
  static CallOrigin local() { return CallOrigin(std::nullopt); }
  static CallOrigin remote(Url page) { return CallOrigin(std::move(page)); }

  bool is_local() const { return !page_; }
  const Url* page() const { return page_ ? &*page_ : nullptr; }  // remote only

 private:
  explicit CallOrigin(std::optional<Url> page) : page_(std::move(page)) {}
  std::optional<Url> page_;
};

// The outcome of the permission check of one call. The pointers are into the tables
// the decision was made from, which live as long as the application.
struct Decision {
  std::vector<const CommandGrant*> grants;  // the matching grants in table order; empty when refused
  std::vector<const UrlScope*> scopes;      // the URL scopes those grants name, each once
  std::optional<std::string> refusal;       // "Command <wire name> not allowed by ACL"

  bool allowed() const { return !refusal; }
};

// Decides one call of `command` (its wire name) from the window and web view with the
// given labels. A grant matches when its context matches the origin (local with local;
// remote when the page's address matches the origin pattern) and a window pattern
// matches the window's label or a web view pattern the web view's label. A command
// outside the table, or with no matching grant, is refused.
Decision decide(const PermissionTable& permissions, const ScopeTable& scopes, std::string_view command,
                std::string_view window, std::string_view webview, const CallOrigin& origin);

// Whether the table grants the page any command at all in the window labelled `window` (as
// window and web view alike): the pages the shell trusts with more than a browser would.
bool grants_any_command(const PermissionTable& permissions, std::string_view window, const CallOrigin& page);

// The URL scope check of opening an address in another program: refused when a deny
// pattern matches, when no allow pattern matches, or when the call names a program to
// open it with (no scope names one). Nothing when allowed, else the refusal:
// "Not allowed to open url <address>", plus " with <program>" when one was named.
std::optional<std::string> check_open_url(const std::vector<const UrlScope*>& scopes,
                                          std::string_view address,
                                          std::optional<std::string_view> program = std::nullopt);

}  // namespace webshell
