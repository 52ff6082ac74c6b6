/*
 * Feeds CrashReloadPolicy invented crash times, so nothing sleeps, and checks after each crash
 * whether the page is reloaded or the user is asked. Each row gets a policy of its own and plays
 * its crashes in order, as an answer depends on the crashes before it. The rule's wording for the
 * user is checked apart.
 */
#include "platform/crash_reload_policy.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using webshell::detail::CrashReloadPolicy;

struct Crash {
  std::chrono::milliseconds at;  // from the start
  bool reloaded;
  bool user_reloads_after = false;
};

struct Case {
  const char* name;
  std::vector<Crash> crashes;
};

TEST(CrashReloadPolicy, ThreeCrashesWithinAMinuteAskTheUser) {
  // The edge is exact: after crashes at 0s and 30s, one at 59.999s asks the user, but at 60s the
  // first no longer counts.
  const std::vector<Case> cases{
      {"one crash", {{0s, true}}},
      {"three in quick succession", {{0s, true}, {1s, true}, {2s, false}}},
      {"the third just inside the minute", {{0s, true}, {30s, true}, {59999ms, false}}},
      {"the first has left the minute", {{0s, true}, {30s, true}, {60s, true}}},
      {"spread out, never three in a minute", {{0s, true}, {40s, true}, {80s, true}, {120s, true}}},
      {"a burst after a quiet hour", {{0s, true}, {1h, true}, {3601s, true}, {3602s, false}}},
      {"crashing on after the question", {{0s, true}, {1s, true}, {2s, false}, {3s, false}}},
      {"the user's reload starts afresh",
       {{0s, true}, {1s, true}, {2s, false, true}, {3s, true}, {4s, true}, {5s, false}}},
  };
  for (const Case& c : cases) {
    CrashReloadPolicy policy(3, 60s);
    const auto start = CrashReloadPolicy::Clock::time_point{} + 1000h;
    for (std::size_t i = 0; i < c.crashes.size(); ++i) {
      const Crash& crash = c.crashes[i];
      EXPECT_EQ(policy.reload_after_crash(start + crash.at), crash.reloaded) << c.name << ", crash " << i + 1;
      if (crash.user_reloads_after) policy.forget();
    }
  }
}

// Whole minutes are worded as minutes, and 90s, which is not whole, as seconds.
TEST(CrashReloadPolicy, TellsTheUserItsRuleInWords) {
  EXPECT_EQ(CrashReloadPolicy().in_words(), "three times within a minute");
  EXPECT_EQ(CrashReloadPolicy(2, 5min).in_words(), "twice within 5 minutes");
  EXPECT_EQ(CrashReloadPolicy(12, 90s).in_words(), "12 times within 90 seconds");
}

}  // namespace
