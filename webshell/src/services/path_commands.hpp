#pragma once

#include "webshell/app/commands.hpp"
#include "webshell/backend/desktop.hpp"

namespace webshell::detail {

// The path service: path text in POSIX form, and the user's folders.
// The user's folders are the ones `desktop` names; it outlives the registry.
void add_path_commands(CommandRegistry& commands, platform::Desktop& desktop);

}  // namespace webshell::detail
