// Sign-in sessions as a page starts them through the program's own listener, on the
// headless backend: however many the page starts, the process keeps a fixed number of
// them, with their threads and sockets, and lets go of all of them when it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "signin_test_support.hpp"
#include "support/headless_app.hpp"
#include "window/setup_app.hpp"
#include "window/start_url.hpp"

namespace {

using orvantis::testing::HeadlessApp;
using namespace signin_test;

// The program's bound of open sessions.
constexpr std::size_t BOUND = 16;

class PageSignIn : public ::testing::Test {
 protected:
  void SetUp() override { setenv("VELQ_DESKTOP_URL", "http://127.0.0.1:3000/dashboard", 1); }
  void TearDown() override { unsetenv("VELQ_DESKTOP_URL"); }
};

TEST_F(PageSignIn, StartsPastTheBoundCloseTheOldestAndKeepTheProcessFlat) {
  start_a_thread_once();
  const std::size_t threads_before = running_threads();
  {
    HeadlessApp app;
    ASSERT_TRUE(orvantis::setup_app(app.handle(), orvantis::resolve_start_url()).ok());
    std::mutex mutex;
    std::vector<std::uint16_t> ports;
    app.handle().listen("desktop-auth-started", [&](const nlohmann::json& payload) {
      std::lock_guard lock(mutex);
      ports.push_back(payload.value("port", std::uint16_t{0}));
    });
    auto start = [&] { app.handle().emit("desktop-auth-start", {{"requestId", "r"}}); };

    for (std::size_t i = 0; i < BOUND; ++i) start();
    const std::size_t threads_full = running_threads();
    const std::size_t descriptors_full = open_descriptors();
    for (std::size_t i = 0; i < 10 * BOUND; ++i) start();
    EXPECT_EQ(settled_at(running_threads, threads_full), threads_full);
    EXPECT_EQ(settled_at(open_descriptors, descriptors_full), descriptors_full);

    std::lock_guard lock(mutex);
    ASSERT_EQ(ports.size(), 11 * BOUND) << "every start was answered with a port";
    const std::set<std::uint16_t> live(ports.end() - BOUND, ports.end());
    for (std::uint16_t port : live) EXPECT_TRUE(connected(port)) << "the newest sessions answer: " << port;
    // The system may hand a closed session's port to a newer one; only the others must refuse.
    for (auto it = ports.begin(); it != ports.end() - BOUND; ++it) {
      if (!live.contains(*it)) {
        EXPECT_TRUE(refused(*it)) << "an older session was closed: " << *it;
      }
    }
  }
  // The application let go of its listeners, and with them every session and its thread.
  EXPECT_EQ(settled_at(running_threads, threads_before), threads_before);
}

}  // namespace
