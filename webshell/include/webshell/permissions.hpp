#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace webshell {

// Which pages a grant covers: pages the shell serves itself, or remote pages whose
// address matches an origin pattern such as "https://app.example".
struct GrantContext {
  enum class Kind { local, remote };
  Kind kind = Kind::local;
  std::string origin_pattern;  // remote only

  static GrantContext local() { return {Kind::local, {}}; }
  static GrantContext remote(std::string origin) { return {Kind::remote, std::move(origin)}; }
};

// One grant of a bridge command: the call is allowed when the context matches the page
// and the calling window's or web view's label matches one of the glob patterns.
struct CommandGrant {
  GrantContext context;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::optional<std::uint32_t> scope;  // key into the URL scope table
};

// Command wire name ("plugin:<service>|<operation>") to its grants, in order.
using PermissionTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

// Addresses a command may act on, as glob patterns over the whole address.
struct UrlScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

using ScopeTable = std::map<std::uint32_t, UrlScope>;

}  // namespace webshell
