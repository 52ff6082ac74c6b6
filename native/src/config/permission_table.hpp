#pragma once

#include <string>
#include <vector>

#include "webshell/permissions.hpp"

namespace orvantis {

// The scope key that "plugin:opener|open_url" carries.
inline constexpr std::uint32_t OPENER_SCOPE = 1;

// Wire names of the commands the hosted page may call, service by service.
std::vector<std::string> permitted_commands();

// The grants of the "default" permission set: every permitted command from the shell's
// own pages, the product web service and the development server, in the main window only.
webshell::PermissionTable build_permission_table();

// Addresses the page may have opened in the system browser.
webshell::ScopeTable build_url_scopes();

}  // namespace orvantis
