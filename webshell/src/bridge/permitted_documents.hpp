#pragma once

#include <string>
#include <vector>

#include "webshell/bridge/permissions.hpp"

namespace webshell::detail {

// The web engine's address patterns ("https://host/*") of the documents whose origins are
// granted commands in `permissions`: the shell's own pages and each plain origin. The engine
// matches a host on every port, so "http://localhost:3000" becomes "http://localhost/*", and
// an origin pattern with wildcards, which the engine's patterns cannot say as such, gives
// none: what is meant for these documents alone is then left out rather than shown to more.
std::vector<std::string> permitted_document_patterns(const PermissionTable& permissions);

}  // namespace webshell::detail
