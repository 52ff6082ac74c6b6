// Start-up from run() to the end of the process: the failures with their messages and
// statuses, and a quit that ends the process with the loop's exit code.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "core/run.hpp"
#include "support/headless_run.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace {

using webshell::testing::HeadlessBackend;

using Startup = orvantis::testing::HeadlessRun;

webshell::AppContext broken_configuration(webshell::Assets, orvantis::RunKind) {
  throw std::runtime_error("the record is broken");
}

TEST_F(Startup, TheStartAddressDecidesTheKindOfRun) {
  orvantis::StartupSteps steps = headless();
  steps.configuration = [](webshell::Assets, orvantis::RunKind kind) -> webshell::AppContext {
    std::fprintf(stderr, "%s run\n", kind == orvantis::RunKind::development ? "development" : "normal");
    std::exit(0);
  };
  EXPECT_EXIT(orvantis::run(steps), ::testing::ExitedWithCode(0), "^normal run\n$");
  setenv("VELQ_DESKTOP_URL", "http://localhost:3000/dashboard", 1);
  EXPECT_EXIT(orvantis::run(steps), ::testing::ExitedWithCode(0), "^development run\n$");
}

TEST_F(Startup, ConfigurationFailureEndsWith101) {
  orvantis::StartupSteps steps = headless();
  steps.configuration = broken_configuration;
  EXPECT_EXIT(orvantis::run(steps), ::testing::ExitedWithCode(101),
              "creating the generated configuration record failed: the record is broken");
}

TEST_F(Startup, WorkerThreadThatCannotStartEndsTheProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an address-space limit cannot be set under a sanitizer's shadow memory";
#else
  orvantis::StartupSteps steps = headless();
  auto run_without_room_for_a_stack = [&] {
    // Leave the process a little address space, far less than an 8 MiB stack needs.
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    rlim_t now = static_cast<rlim_t>(pages) * 4096u;
    rlimit limit{now + (2u << 20), now + (2u << 20)};
    setrlimit(RLIMIT_AS, &limit);
    orvantis::run(steps);
  };
  EXPECT_EXIT(run_without_room_for_a_stack(), ::testing::ExitedWithCode(1),
              "^unable to create thread with 8MiB stack\n$");
#endif
}

TEST_F(Startup, BuildFailureNamesTheApp) {
  auto steps = headless([](HeadlessBackend& b) { b.fail_start = "no display here"; });
  EXPECT_EXIT(orvantis::run(steps), ::testing::ExitedWithCode(1),
              "^error while building the Orvantis desktop app: no display here\n$");
}

TEST_F(Startup, SetupFailureAfterTheWindowExists) {
  // The real setup step: the window is made, then the menu is refused.
  auto steps = headless([](HeadlessBackend& b) { b.fail_set_menu = "menu refused"; });
  EXPECT_EXIT(orvantis::run(steps), ::testing::ExitedWithCode(1), "^Failed to setup app: menu refused\n$");
}

TEST_F(Startup, QuitEndsTheProcessWithTheLoopsCode) {
  orvantis::StartupSteps steps = headless();
  steps.setup = [](const webshell::AppHandle& app, const webshell::Url& start_url) {
    webshell::Status s = orvantis::setup_app(app, start_url);
    // Quit from another thread, the way a background task would ask for it.
    std::thread([app] { app.exit(0); }).detach();
    return s;
  };
  EXPECT_EXIT(orvantis::run(steps), ::testing::ExitedWithCode(0), "");
}

}  // namespace
