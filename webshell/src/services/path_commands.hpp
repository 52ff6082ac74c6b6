#pragma once

#include "webshell/commands.hpp"

namespace webshell::detail {

// The path service: path text in POSIX form, and the user's folders.
void add_path_commands(CommandRegistry& commands);

}  // namespace webshell::detail
