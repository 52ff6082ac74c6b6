#pragma once

#include <string>
#include <vector>

#include "config/configuration.hpp"
#include "webshell/bridge/permissions.hpp"

namespace orvantis {

// The scope key that "plugin:opener|open_url" carries.
inline constexpr std::uint32_t OPENER_SCOPE = 1;

// Wire names of the commands the hosted page may call, service by service.
std::vector<std::string> permitted_commands();

// The permission table: every permitted command granted to the shell's
// own pages and the product web service, and in a development run the development server
// too, in the main window only.
webshell::PermissionTable build_permission_table(RunKind run);

// Addresses the page may have opened in the system browser: the product, the sign-in
// provider's account pages and, in a development run only, the development server.
webshell::ScopeTable build_url_scopes(RunKind run);

}  // namespace orvantis
