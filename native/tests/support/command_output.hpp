#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace orvantis::testing {

// Runs a shell command, ended after `bound`, and returns its standard output (bytes as they
// come, pixels too); nothing when it failed or ran out of time.
std::optional<std::string> command_output(const std::string& command,
                                          std::chrono::seconds bound = std::chrono::seconds(10));

}  // namespace orvantis::testing
