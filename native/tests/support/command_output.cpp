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
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) out += buffer.data();
  int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace orvantis::testing
