// Closing hides, reopening shows and focuses: handle_window_event and handle_run_event.
#include <gtest/gtest.h>

#include "core/lifecycle.hpp"
#include "support/headless_app.hpp"

namespace {

using orvantis::testing::HeadlessApp;

// Each test gets a new headless app that already holds one window labelled "main", the first one
// created. The tests then read what the handlers did from that window's record of calls, and make
// a call fail by adding its name to `failing`.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    webshell::WindowOptions options;
    options.label = "main";
    options.url = "http://127.0.0.1:3000/";
    ASSERT_TRUE(app.handle().create_window(options).ok());
  }
  // Dereferences the lookup unchecked, so it may only be used while "main" exists, which SetUp has
  // asserted.
  webshell::Window main_window() { return *app.handle().get_window("main"); }

  HeadlessApp app;
};

TEST_F(Lifecycle, CloseRequestHidesAndPreventsEvenWhenHidingFails) {
  for (bool hide_fails : {false, true}) {
    // The record grows with each call, so it is emptied per pass; otherwise the second pass would
    // see "hide" twice.
    app.window().calls.clear();
    if (hide_fails) app.window().failing.insert("hide");
    bool prevented = false;
    orvantis::handle_window_event(main_window(), webshell::CloseRequested(prevented));
    EXPECT_TRUE(prevented);
    EXPECT_EQ(app.window().calls, std::vector<std::string>{"hide"});
  }
}

// The second window created is at index 1. Closing it must act on the window the event came from,
// so "main" at index 0 records nothing.
TEST_F(Lifecycle, CloseRequestOnAnyWindowHidesThatWindow) {
  webshell::WindowOptions other;
  other.label = "other";
  auto window = app.handle().create_window(other);
  ASSERT_TRUE(window.ok());
  bool prevented = false;
  orvantis::handle_window_event(window.value(), webshell::CloseRequested(prevented));
  EXPECT_TRUE(prevented);
  EXPECT_EQ(app.window(1).calls, std::vector<std::string>{"hide"});
  EXPECT_TRUE(app.window(0).calls.empty());
}

TEST_F(Lifecycle, OtherWindowEventsAreIgnored) {
  orvantis::handle_window_event(main_window(), webshell::FocusChanged{true});
  orvantis::handle_window_event(main_window(), webshell::Destroyed{});
  EXPECT_TRUE(app.window().calls.empty());
}

TEST_F(Lifecycle, CloseThroughTheShellKeepsTheWindow) {
  // The close button's path, through the shell to the installed handler.
  ASSERT_TRUE(main_window().request_close().ok());
  // The request itself succeeds, yet the window is only hidden: it is not destroyed and can still
  // be found by its label, which a later reopen depends on.
  EXPECT_FALSE(app.window().destroyed);
  EXPECT_FALSE(app.window().visible);
  EXPECT_TRUE(app.handle().get_window("main"));
}

TEST_F(Lifecycle, ReopenShowsThenFocusesWhateverTheFlag) {
  for (bool has_visible : {false, true}) {
    app.window().calls.clear();
    orvantis::handle_run_event(app.handle(), webshell::Reopen{has_visible});
    EXPECT_EQ(app.window().calls, (std::vector<std::string>{"show", "focus"}));
  }
}

// A failing call is still recorded, so the list shows that focus was tried after show had failed.
TEST_F(Lifecycle, ReopenFocusesEvenWhenShowFails) {
  app.window().failing.insert("show");
  orvantis::handle_run_event(app.handle(), webshell::Reopen{false});
  EXPECT_EQ(app.window().calls, (std::vector<std::string>{"show", "focus"}));
}

TEST_F(Lifecycle, OtherRunEventsAreIgnored) {
  orvantis::handle_run_event(app.handle(), webshell::Ready{});
  orvantis::handle_run_event(app.handle(), webshell::OpenUrls{{"vedurudovor://open"}});
  orvantis::handle_run_event(app.handle(), webshell::Exit{0});
  EXPECT_TRUE(app.window().calls.empty());
}

// Uses no fixture, so there is no "main" to find; the handler has to cope with the empty lookup
// and must not create a window.
TEST(LifecycleWithoutWindow, ReopenDoesNothing) {
  HeadlessApp app;
  orvantis::handle_run_event(app.handle(), webshell::Reopen{false});
  EXPECT_TRUE(app.backend->windows.empty());
}

}  // namespace
