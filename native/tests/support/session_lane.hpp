#pragma once

// The display server the end-to-end tests run on, as scripts/headless-session.sh chose it
// (VELQ_SESSION): the same tests run in both lanes, and the support code reaches the windows
// with each one's own means.
#include <cstdlib>
#include <string_view>

namespace orvantis::testing {

enum class Lane { x11, wayland };

inline Lane session_lane() {
  const char* session = std::getenv("VELQ_SESSION");
  return session != nullptr && std::string_view(session) == "wayland" ? Lane::wayland : Lane::x11;
}

}  // namespace orvantis::testing
