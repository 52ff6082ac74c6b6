// Closing hides, reopening shows and focuses: handle_window_event and handle_run_event.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/lifecycle.hpp"
#include "support/headless_app.hpp"

namespace {

using orvantis::testing::HeadlessApp;
using Calls = std::vector<std::string>;

// A close request points at the flag its handler sets, so the table names it and the test
// makes it with a flag of its own.
struct Close {};
using Event = std::variant<Close, webshell::WindowEvent, webshell::RunEvent>;

// Every row runs with two windows, the main one and another, so that a handler which acts on
// the wrong window, or on both, fails.
struct Case {
  const char* what;
  Event event;
  bool to_other = false;                    // a window event goes to the other window, not the main one
  std::optional<std::string> main_fails{};  // an operation the main window fails
  Calls main_calls{};
  Calls other_calls{};
  bool prevented = false;  // the close is prevented, so the window is kept
};

const Case CASES[] = {
    {.what = "a close hides the window and is prevented",
     .event = Close{},
     .main_calls = {"hide"},
     .prevented = true},
    {.what = "a close is prevented even when hiding fails",
     .event = Close{},
     .main_fails = "hide",
     .main_calls = {"hide"},
     .prevented = true},
    {.what = "a close of another window hides that one alone",
     .event = Close{},
     .to_other = true,
     .other_calls = {"hide"},
     .prevented = true},
    {.what = "a focus change does nothing", .event = webshell::WindowEvent{webshell::FocusChanged{true}}},
    {.what = "a destroyed window is left alone", .event = webshell::WindowEvent{webshell::Destroyed{}}},
    // Another window may be the visible one: the main window is shown whatever the flag says.
    {.what = "a reopen shows, then focuses, the main window",
     .event = webshell::RunEvent{webshell::Reopen{false}},
     .main_calls = {"show", "focus"}},
    {.what = "a reopen with a window visible does the same",
     .event = webshell::RunEvent{webshell::Reopen{true}},
     .main_calls = {"show", "focus"}},
    {.what = "a reopen focuses even when showing fails",
     .event = webshell::RunEvent{webshell::Reopen{false}},
     .main_fails = "show",
     .main_calls = {"show", "focus"}},
    {.what = "ready does nothing", .event = webshell::RunEvent{webshell::Ready{}}},
    {.what = "links do not bring the window back",
     .event = webshell::RunEvent{webshell::OpenUrls{{"vedurudovor://open"}}}},
    {.what = "an exit does nothing", .event = webshell::RunEvent{webshell::Exit{0}}},
};

webshell::Window open_window(HeadlessApp& app, const char* label) {
  webshell::WindowOptions options;
  options.label = label;
  options.url = "http://127.0.0.1:3000/";
  auto window = app.handle().create_window(options);
  EXPECT_TRUE(window.ok());
  return window.value();
}

TEST(Lifecycle, EachEventDoesWhatItMust) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    HeadlessApp app;
    const webshell::Window main = open_window(app, "main");
    const webshell::Window other = open_window(app, "other");
    if (c.main_fails) app.window(0).failing.insert(*c.main_fails);

    bool prevented = false;
    const webshell::Window& target = c.to_other ? other : main;
    if (std::holds_alternative<Close>(c.event)) {
      orvantis::handle_window_event(target, webshell::CloseRequested(prevented));
    } else if (const auto* window_event = std::get_if<webshell::WindowEvent>(&c.event)) {
      orvantis::handle_window_event(target, *window_event);
    } else {
      orvantis::handle_run_event(app.handle(), std::get<webshell::RunEvent>(c.event));
    }
    EXPECT_EQ(prevented, c.prevented);
    EXPECT_EQ(app.window(0).calls, c.main_calls);
    EXPECT_EQ(app.window(1).calls, c.other_calls);
  }
}

TEST(Lifecycle, CloseThroughTheShellKeepsTheWindow) {
  // The close button's path, through the shell to the handler the program installs.
  HeadlessApp app;
  ASSERT_TRUE(open_window(app, "main").request_close().ok());
  EXPECT_FALSE(app.window().destroyed);
  EXPECT_FALSE(app.window().visible);
  EXPECT_TRUE(app.handle().get_window("main"));
}

TEST(Lifecycle, ReopenWithoutAWindowDoesNothing) {
  HeadlessApp app;
  orvantis::handle_run_event(app.handle(), webshell::Reopen{false});
  EXPECT_TRUE(app.backend->windows.empty());
}

}  // namespace
