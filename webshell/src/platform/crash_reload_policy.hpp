#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

namespace webshell::detail {

// Whether a page whose web process ended is reloaded by itself. A page that keeps crashing
// would otherwise be reloaded into the same crash forever, hiding the fault behind flicker:
// from the `limit`th crash within `period` on, the user is asked instead.
class CrashReloadPolicy {
 public:
  using Clock = std::chrono::steady_clock;

  // Three crashes within a minute are a page that crashes as it loads, or soon after.
  static constexpr std::size_t LIMIT = 3;
  static constexpr std::chrono::minutes PERIOD{1};

  explicit CrashReloadPolicy(std::size_t limit = LIMIT, Clock::duration period = PERIOD)
      : limit_(limit), period_(period) {}

  // Records a crash at `now`: true when the page is reloaded by itself, false when the user
  // is asked.
  bool reload_after_crash(Clock::time_point now);
  // The user chose to reload: the crashes before no longer count.
  void forget() { crashes_.clear(); }
  // The rule as the user reads it: "three times within a minute".
  std::string in_words() const;

 private:
  std::size_t limit_;
  Clock::duration period_;
  std::deque<Clock::time_point> crashes_;  // within the period, at most `limit_`
};

}  // namespace webshell::detail
