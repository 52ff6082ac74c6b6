/*
 * Runs a command through popen under the timeout program and gives its output back only when it
 * exits with status 0.
 */
#include "support/command_output.hpp"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace orvantis::testing {

std::optional<std::string> command_output(const std::string& command, std::chrono::seconds bound) {
  FILE* pipe =
      ::popen(("timeout " + std::to_string(bound.count()) + " " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  std::array<char, 65536> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    out.append(buffer.data(), n);
  int status = ::pclose(pipe);
  // timeout exits with 124 when the time runs out, so partial output is dropped here.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace orvantis::testing
