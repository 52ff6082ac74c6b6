/*
 * Checks a queue that takes work from several threads and runs it on the thread that drains it.
 * Posting the first task after a drain calls the wake callback, and that one call stands for all
 * that is posted until the next drain. Closing the queue ends both posting and running.
 */
#include "app/main_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using webshell::detail::MainQueue;

TEST(MainQueue, WakesOncePerBatchAndRunsInOrder) {
  int wakes = 0;
  MainQueue queue([&] { ++wakes; });
  std::vector<int> ran;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.post([&ran, i] { ran.push_back(i); }));
  EXPECT_EQ(wakes, 1);
  queue.drain();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  ASSERT_TRUE(queue.post([] {}));
  EXPECT_EQ(wakes, 2);
}

TEST(MainQueue, WorkPostedWhileDrainingWakesAgain) {
  int wakes = 0;
  MainQueue queue([&] { ++wakes; });
  bool inner_ran = false;
  // The inner post happens inside drain, so drain must let a task post without blocking. The new
  // task waits for the next drain, and its own wake, the second, announces it.
  ASSERT_TRUE(queue.post([&] { ASSERT_TRUE(queue.post([&] { inner_ran = true; })); }));
  queue.drain();
  EXPECT_FALSE(inner_ran);
  EXPECT_EQ(wakes, 2);
  queue.drain();
  EXPECT_TRUE(inner_ran);
}

TEST(MainQueue, ClosedQueueRefusesAndDropsWork) {
  MainQueue queue([] {});
  bool ran = false;
  ASSERT_TRUE(queue.post([&] { ran = true; }));
  // Closing also discards work already accepted: the first post returned true, yet its task never
  // runs.
  queue.close();
  EXPECT_FALSE(queue.post([&] { ran = true; }));
  queue.drain();
  EXPECT_FALSE(ran);
}

TEST(MainQueue, ManyThreadsPostEachInItsOwnOrder) {
  constexpr int THREADS = 4;
  constexpr int EACH = 500;
  std::atomic<int> wakes{0};
  MainQueue queue([&] { wakes.fetch_add(1); });
  std::vector<std::vector<int>> seen(THREADS);  // touched only by the draining thread
  std::atomic<int> done{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < THREADS; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < EACH; ++i)
        ASSERT_TRUE(queue.post([&seen, t, i] { seen[static_cast<std::size_t>(t)].push_back(i); }));
      done.fetch_add(1);
    });
  // This thread plays the main thread, draining while the others post.
  while (done.load() < THREADS) queue.drain();
  for (auto& p : posters) p.join();
  // The loop can end with tasks posted after its last drain; once the posters are joined, this
  // drain collects them.
  queue.drain();
  for (const auto& s : seen) {
    ASSERT_EQ(s.size(), static_cast<std::size_t>(EACH));
    for (int i = 0; i < EACH; ++i) EXPECT_EQ(s[static_cast<std::size_t>(i)], i);
  }
  // How many posts share a wake depends on thread timing, so only the lower bound is fixed.
  EXPECT_GE(wakes.load(), 1);
}

}  // namespace
