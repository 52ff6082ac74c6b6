/*
 * Keeps a sliding window of recent crash times to decide between an automatic reload and asking
 * the user, and words the same limit and period for display. Each crash first drops expired times,
 * then adds itself, then is counted.
 */
#include "platform/crash_reload_policy.hpp"

#include <array>

namespace webshell::detail {
namespace {

std::string times(std::size_t count) {
  static constexpr std::array<const char*, 10> WORDS{"once",       "twice",     "three times", "four times",
                                                     "five times", "six times", "seven times", "eight times",
                                                     "nine times", "ten times"};
  return count >= 1 && count <= WORDS.size() ? WORDS[count - 1] : std::to_string(count) + " times";
}

std::string span(std::chrono::steady_clock::duration period) {
  using namespace std::chrono;
  const auto seconds = duration_cast<std::chrono::seconds>(period).count();
  if (seconds == 60) return "a minute";
  if (seconds % 60 == 0) return std::to_string(seconds / 60) + " minutes";
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

bool CrashReloadPolicy::reload_after_crash(Clock::time_point now) {
  while (!crashes_.empty() && now - crashes_.front() >= period_) crashes_.pop_front();
  // With a limit of 3, crashes at 0, 10 and 20 seconds give true, true, false.
  crashes_.push_back(now);
  if (crashes_.size() > limit_) crashes_.pop_front();
  // A crash at 65 seconds has dropped only the first, so it gives false again.
  return crashes_.size() < limit_;
}

std::string CrashReloadPolicy::in_words() const {
  return times(limit_) + " within " + span(period_);
}

}  // namespace webshell::detail
