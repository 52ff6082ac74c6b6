#pragma once

#include "webshell/app/commands.hpp"

namespace webshell::detail {

// The window service: commands act on the window named by the "label" argument, or on
// the calling window when there is none.
void add_window_commands(CommandRegistry& commands);

}  // namespace webshell::detail
