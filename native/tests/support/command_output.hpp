#pragma once

#include <optional>
#include <string>

namespace orvantis::testing {

// Runs a shell command, ended after 10 s, and returns its standard output; nothing when it
// failed or ran out of time.
std::optional<std::string> command_output(const std::string& command);

}  // namespace orvantis::testing
