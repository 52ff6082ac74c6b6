#pragma once

#include <functional>
#include <string>
#include <vector>

namespace webshell {

// How one copy of the program was started.
struct Launch {
  std::vector<std::string> args;  // the whole command line, the program first
  std::string cwd;                // the working directory; empty when it cannot be read
  friend bool operator==(const Launch&, const Launch&) = default;
};

// What became of a copy's claim to be the application's one running copy.
enum class InstanceClaim {
  primary,      // this copy runs and listens for later copies
  handed_over,  // a running copy answered and took this copy's launch; this copy ends
  alone,        // no running copy could be reached or listened for: this copy runs, unreachable
};

// Receives the launch of each later copy, on a thread of the backend, one at a time.
using HandOverSink = std::function<void(Launch launch)>;

}  // namespace webshell
