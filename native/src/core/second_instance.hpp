#pragma once

#include <string>
#include <vector>

#include "webshell/app/app_handle.hpp"

namespace orvantis {

// A copy of the program started while this one runs: the main window comes to the front.
// The copy's arguments and working directory are not used (links among them reach the page
// through the deep-link facility).
void handle_second_instance(const webshell::AppHandle& app, const std::vector<std::string>& args,
                            const std::string& cwd);

}  // namespace orvantis
