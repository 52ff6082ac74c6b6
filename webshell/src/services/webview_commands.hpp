#pragma once

#include "webshell/app/commands.hpp"

namespace webshell::detail {

// The web view service: commands act on the web view named by the "label" argument, or on
// the calling one. Every window holds one web view under the window's label.
void add_webview_commands(CommandRegistry& commands);

}  // namespace webshell::detail
