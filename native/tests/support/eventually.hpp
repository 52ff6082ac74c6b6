#pragma once

#include <chrono>
#include <thread>

namespace orvantis::testing {

// Waits until `condition` holds, checking every 100 ms, at most `timeout`.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace orvantis::testing
