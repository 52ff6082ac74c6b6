#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "webshell/bridge/page_ask.hpp"
#include "webshell/bridge/permission_decision.hpp"
#include "webshell/bridge/permissions.hpp"

namespace webshell::detail {

// The one place that decides who a document is and what it gets beyond a browser tab's
// rights: the bridge asks it who calls, and the platform asks it for the clipboard, printing,
// downloads and the engine's permission requests. Main thread only.
//
// Frames are held to their top document here and in the engine's web process: a frame of
// another origin than its top document has no clipboard read and no print() at all (the
// platform takes them away before its scripts run), so what reaches the gate comes from the
// top document or a frame of its origin, which shares everything with it anyway.
class PageGate {
 public:
  explicit PageGate(const PermissionTable& permissions) : permissions_(permissions) {}

  // Who the document at `address` is: the shell's own pages are local, web pages remote; an
  // address that does not parse is nobody, and so is a page of a loopback address unless the
  // user's own programs hold its port on every address its host names (standard error says
  // why, once for each origin).
  std::optional<CallOrigin> caller(std::string_view address);

  // Why `asking` is refused, or nothing when the page gets it.
  std::optional<std::string> refusal(const PageAsking& asking);

 private:
  // Whether the document at `address` is granted any command in `window`.
  bool granted(std::string_view window, std::string_view address);

  const PermissionTable& permissions_;
  std::set<std::string, std::less<>> refused_loopback_;  // origins already reported
};

}  // namespace webshell::detail
