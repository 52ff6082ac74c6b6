#include "platform/crash_reload_policy.hpp"

namespace webshell::detail {

bool CrashReloadPolicy::reload_after_crash(Clock::time_point now) {
  while (!crashes_.empty() && now - crashes_.front() >= period_) crashes_.pop_front();
  crashes_.push_back(now);
  if (crashes_.size() > limit_) crashes_.pop_front();
  return crashes_.size() < limit_;
}

}  // namespace webshell::detail
