/*
 * Matches a call against the permission table and collects the grants that apply, together with
 * the address scopes they name; check_open_url then judges an address against such scopes. A
 * decision holds pointers into both tables, so these must outlive it unchanged.
 */
#include "webshell/bridge/permission_decision.hpp"

#include <algorithm>

namespace webshell {
namespace {

bool any_matches(const std::vector<Glob>& patterns, std::string_view text) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const Glob& g) { return g.matches(text); });
}

bool context_matches(const GrantContext& context, const CallOrigin& origin) {
  if (context.kind == GrantContext::Kind::local) return origin.is_local();
  // The order matters: the page is dereferenced only for a caller that is not local, and a grant
  // without an origin pattern matches no remote page.
  return !origin.is_local() && context.origin && context.origin->test(*origin.page());
}

}  // namespace

Decision decide(const PermissionTable& permissions, const ScopeTable& scopes, std::string_view command,
                std::string_view window, std::string_view webview, const CallOrigin& origin) {
  Decision decision;
  if (auto entry = permissions.find(command); entry != permissions.end()) {
    for (const CommandGrant& grant : entry->second) {
      if (!context_matches(grant.context, origin)) continue;
      if (!any_matches(grant.windows, window) && !any_matches(grant.webviews, webview)) continue;
      decision.grants.push_back(&grant);
      if (!grant.scope) continue;
      // A key the scope table lacks names no addresses: it can only narrow the call.
      auto scope = scopes.find(*grant.scope);
      // Compared by address, so two grants naming the same key add its scope once.
      if (scope != scopes.end() &&
          std::find(decision.scopes.begin(), decision.scopes.end(), &scope->second) == decision.scopes.end())
        decision.scopes.push_back(&scope->second);
    }
  }
  if (decision.grants.empty()) decision.refusal = "Command " + std::string(command) + " not allowed by ACL";
  return decision;
}

bool grants_any_command(const PermissionTable& permissions, std::string_view window, const CallOrigin& page) {
  // The window's label is passed for the web view too, so web view patterns are tested against it;
  // the scope table can be empty because scopes do not affect which grants match.
  for (const auto& entry : permissions)
    if (decide(permissions, {}, entry.first, window, window, page).allowed()) return true;
  return false;
}

std::optional<std::string> check_open_url(const std::vector<const UrlScope*>& scopes,
                                          std::string_view address, std::optional<std::string_view> program) {
  auto any_scope = [&](auto member) {
    return std::any_of(scopes.begin(), scopes.end(),
                       [&](const UrlScope* scope) { return any_matches(scope->*member, address); });
  };
  // One denying scope outweighs any number that allow; without scopes, or with a program named,
  // the answer is a refusal.
  bool allowed = !any_scope(&UrlScope::deny) && any_scope(&UrlScope::allow) && !program;
  if (allowed) return std::nullopt;
  std::string refusal = "Not allowed to open url " + std::string(address);
  if (program) refusal += " with " + std::string(*program);
  return refusal;
}

}  // namespace webshell
