// A later copy of the program, as the running copy sees it: handle_second_instance alone,
// and the whole program assembled on the headless backend.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "core/run.hpp"
#include "core/second_instance.hpp"
#include "support/headless_app.hpp"
#include "support/headless_run.hpp"

namespace {

using orvantis::testing::HeadlessApp;
using webshell::testing::HeadlessBackend;

TEST(SecondInstance, OnlyFocusesTheMainWindowWhateverTheArguments) {
  HeadlessApp app;
  webshell::WindowOptions options;
  options.label = "main";
  ASSERT_TRUE(app.handle().create_window(options).ok());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"velq-desktop"},
        std::vector<std::string>{"velq-desktop", "vedurudovor://open/x", "--quit", "https://a.example/"}}) {
    app.window().calls.clear();
    orvantis::handle_second_instance(app.handle(), args, "/tmp");
    EXPECT_EQ(app.window().calls, std::vector<std::string>{"focus"});
  }
  // A refused focus changes nothing either.
  app.window().failing.insert("focus");
  orvantis::handle_second_instance(app.handle(), {"velq-desktop"}, "/");
  EXPECT_TRUE(app.window().visible);
}

TEST(SecondInstance, BeforeTheMainWindowExistsNothingHappens) {
  HeadlessApp app;
  orvantis::handle_second_instance(app.handle(), {"velq-desktop"}, "/");
  EXPECT_TRUE(app.backend->windows.empty());
}

TEST(SecondInstance, TheProgramClaimsItsIdentifier) {
  HeadlessApp app;
  EXPECT_EQ(app.backend->claimed_for, "com.velq.desktop");
}

using SecondCopy = orvantis::testing::HeadlessRun;

HeadlessBackend* running_backend = nullptr;

TEST_F(SecondCopy, EndsWithStatusZeroBeforeTheSetupStep) {
  auto steps = headless([](HeadlessBackend& b) { b.claim = webshell::InstanceClaim::handed_over; });
  steps.setup = [](const webshell::AppHandle&, const webshell::Url&) -> webshell::Status {
    std::fprintf(stderr, "setup ran\n");
    return {};
  };
  EXPECT_EXIT(orvantis::run(steps), ::testing::ExitedWithCode(0), "^$");
}

TEST_F(SecondCopy, WithoutALinkBringsTheWindowBackAndWithOneOnlyFocuses) {
  // The window is closed (hidden); one copy without a link, one with, then the record.
  auto steps = headless([](HeadlessBackend& b) { running_backend = &b; });
  steps.setup = [](const webshell::AppHandle& app, const webshell::Url& start_url) {
    webshell::Status s = orvantis::setup_app(app, start_url);
    (void)app.get_window("main")->hide();
    running_backend->windows.at(0)->calls.clear();
    std::thread([app] {
      (void)running_backend->hand_over({{"velq-desktop", "vedurudovor://open/1"}, "/"});
      (void)running_backend->hand_over({{"velq-desktop"}, "/"});
      (void)app.run_on_main_thread([app] {
        std::string calls;
        for (const auto& c : running_backend->windows.at(0)->calls) calls += c + " ";
        std::fprintf(stderr, "calls: %s\n", calls.c_str());
        app.exit(0);
      });
    }).detach();
    return s;
  };
  // With a link: the focus a hidden window ignores. Without: focus, then show and focus.
  EXPECT_EXIT(orvantis::run(steps), ::testing::ExitedWithCode(0), "^calls: focus focus show focus \n$");
}

}  // namespace
