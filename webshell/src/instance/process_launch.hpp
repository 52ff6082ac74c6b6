#pragma once

#include "webshell/app/launch.hpp"

namespace webshell::detail {

// This process's launch as the kernel keeps it: the command line from /proc/self/cmdline
// and the current working directory.
Launch this_process_launch();

}  // namespace webshell::detail
