#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/text/glob.hpp"
#include "webshell/url/url_pattern.hpp"

namespace webshell {

// Which pages a grant covers: pages the shell serves itself, or remote pages whose
// address matches an origin pattern such as "https://app.example".
struct GrantContext {
  enum class Kind { local, remote };
  Kind kind = Kind::local;
  std::optional<UrlPattern> origin;  // remote only

  static GrantContext local() { return {Kind::local, std::nullopt}; }
  // Compiles the origin pattern; throws UrlPatternError when it is not one.
  static GrantContext remote(std::string_view origin) { return {Kind::remote, UrlPattern::origin(origin)}; }
};

// One grant of a bridge command: the call is allowed when the context matches the page
// and the calling window's or web view's label matches one of the glob patterns.
struct CommandGrant {
  GrantContext context;
  std::vector<Glob> windows;
  std::vector<Glob> webviews;
  std::optional<std::uint32_t> scope;  // key into the URL scope table
};

// Command wire name ("plugin:<service>|<operation>") to its grants, in order.
using PermissionTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

// Addresses a command may act on, as URL-scope globs over the whole address.
struct UrlScope {
  std::vector<Glob> allow;
  std::vector<Glob> deny;
};

using ScopeTable = std::map<std::uint32_t, UrlScope>;

}  // namespace webshell
