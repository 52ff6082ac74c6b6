#pragma once

// The whole program as run() builds it, with the headless backend in place of the display:
// for tests of start-up, which end the process and so run as death tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>

#include "core/run.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace orvantis::testing {

// A normal run's start address in the environment, and death tests in a fresh child: the
// program starts threads.
class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("VELQ_DESKTOP_URL", "http://127.0.0.1:3000/dashboard", 1);
  }
  void TearDown() override { unsetenv("VELQ_DESKTOP_URL"); }

  // Steps with the headless backend in place of the display, `arm` preparing it.
  static StartupSteps headless(std::function<void(webshell::testing::HeadlessBackend&)> arm =
                                   [](webshell::testing::HeadlessBackend&) {}) {
    StartupSteps steps;
    steps.backend = [arm] {
      auto backend = std::make_unique<webshell::testing::HeadlessBackend>();
      arm(*backend);
      return std::unique_ptr<webshell::Backend>(std::move(backend));
    };
    return steps;
  }
};

}  // namespace orvantis::testing
