#pragma once

#include "bridge/page_listeners.hpp"
#include "webshell/app/commands.hpp"

namespace webshell::detail {

// The application service: who the application is, and application-wide listeners of the
// calling document, kept with the bridge's other page listeners.
void add_app_commands(CommandRegistry& commands, PageListeners& listeners);

}  // namespace webshell::detail
