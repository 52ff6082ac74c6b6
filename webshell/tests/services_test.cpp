// The shell's own page services, called the way a page calls them: a bridge message from a
// local page in the window "main", on the headless backend.
#include <gtest/gtest.h>

#include "local_page_call.hpp"
#include "webshell/app/app.hpp"
#include "webshell/app/version.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace {

using nlohmann::json;
using webshell::testing::HeadlessBackend;
using webshell::testing::HeadlessWindow;

// SetUp grants exactly these commands to local pages, so a command used in a new test has to be
// added here as well.
const char* const COMMANDS[] = {"plugin:app|name",
                                "plugin:app|version",
                                "plugin:app|identifier",
                                "plugin:app|webshell_version",
                                "plugin:app|supports_multiple_windows",
                                "plugin:window|close",
                                "plugin:window|minimize",
                                "plugin:window|set_focus",
                                "plugin:window|toggle_maximize",
                                "plugin:window|is_maximized",
                                "plugin:window|is_minimized",
                                "plugin:window|is_visible",
                                "plugin:window|title",
                                "plugin:window|theme",
                                "plugin:window|inner_size",
                                "plugin:window|outer_position",
                                "plugin:window|scale_factor",
                                "plugin:window|available_monitors",
                                "plugin:window|current_monitor",
                                "plugin:window|primary_monitor",
                                "plugin:window|monitor_from_point",
                                "plugin:window|cursor_position",
                                "plugin:window|get_all_windows",
                                "plugin:window|activity_name",
                                "plugin:webview|get_all_webviews",
                                "plugin:webview|webview_size",
                                "plugin:webview|internal_toggle_devtools"};

using Answer = webshell::testing::PageAnswer;

// Starts an application with two windows, "main" and "other", before each test and lets tests call
// commands as the page in "main". Tests prepare or inspect the headless windows directly, then
// compare them with what the page is told.
class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    webshell::AppContext context;
    context.package.name = "Sample";
    context.package.version = webshell::SemVer::parse("1.2.3");
    context.config.identity.identifier = "org.example.sample";
    // The label pattern "*" covers both windows, so a refusal in these tests comes from the
    // command itself and not from a missing grant.
    for (const char* command : COMMANDS)
      context.permissions[command] = {
          {webshell::GrantContext::local(), {webshell::Glob::label("*")}, {}, {}}};
    auto owned = std::make_unique<HeadlessBackend>();
    // The application takes over the backend in the next statement; this plain pointer stays
    // usable only as long as app holds that application.
    backend = owned.get();
    app.emplace(webshell::AppBuilder().build(std::move(context), std::move(owned)).value());
    // The order matters: windows.at(0) is taken for "main" and windows.at(1) for "other"
    // throughout.
    for (const char* label : {"main", "other"}) {
      webshell::WindowOptions options;
      options.label = label;
      // Titles differ between the windows, so an answer shows which of them was asked.
      options.title = std::string("Title of ") + label;
      options.inner_size = {1200, 820};
      ASSERT_TRUE(app->handle().create_window(options).ok());
    }
  }

  // Looks the window up anew on each call, so it also works after a test has replaced the
  // application and the backend.
  HeadlessWindow& main() { return *backend->windows.at(0); }

  // Without arguments an empty object is sent, and with no "label" in it a window command applies
  // to the calling window.
  Answer call(const std::string& command, const json& args = json::object()) {
    return webshell::testing::call_from_local_page(*backend, command, args);
  }

  HeadlessBackend* backend = nullptr;
  // Optional, so that SetUp can fill it and a test can end the application early and build
  // another.
  std::optional<webshell::App> app;
};

TEST_F(Services, AnswersReadTheApplicationAndTheCallingWindow) {
  // Written straight into the headless window's record, with values for "main" alone, so the
  // answers below must come from the calling window.
  main().state_record.maximized = true;
  main().state_record.scale_factor = 2;
  main().state_record.theme = webshell::Theme::dark;
  main().state_record.outer_position = webshell::Position{40, 30};
  // The JSON library reads a braced list as an object when each element is a pair starting with a
  // string, and as an array otherwise. So the size becomes {"width":1200,"height":820}, while the
  // two window labels stay an array, in the order of creation.
  const std::pair<std::string, json> table[] = {
      {"plugin:app|name", "Sample"},
      {"plugin:app|version", "1.2.3"},
      {"plugin:app|identifier", "org.example.sample"},
      {"plugin:app|webshell_version", webshell::VERSION},
      {"plugin:app|supports_multiple_windows", true},
      {"plugin:window|title", "Title of main"},
      {"plugin:window|is_maximized", true},
      {"plugin:window|is_visible", true},
      {"plugin:window|theme", "dark"},
      {"plugin:window|scale_factor", 2.0},
      {"plugin:window|inner_size", {{"width", 1200}, {"height", 820}}},
      {"plugin:window|outer_position", {{"x", 40}, {"y", 30}}},
      {"plugin:window|get_all_windows", {"main", "other"}},
      {"plugin:webview|get_all_webviews",
       {{{"label", "main"}, {"windowLabel", "main"}}, {{"label", "other"}, {"windowLabel", "other"}}}},
      {"plugin:webview|webview_size", {{"width", 1200}, {"height", 820}}},
  };
  for (const auto& [command, expected] : table) {
    Answer a = call(command);
    EXPECT_TRUE(a.ok) << command << ": " << a.error;
    EXPECT_EQ(a.value, expected) << command;
  }
}

TEST_F(Services, OperationsActOnTheLabelledWindowOrTheCaller) {
  EXPECT_TRUE(call("plugin:window|minimize").ok);
  EXPECT_TRUE(call("plugin:window|is_minimized").value.get<bool>());
  // An explicit label redirects the operation: it appears in the calls of the second window and is
  // absent from those of the first.
  EXPECT_TRUE(call("plugin:window|toggle_maximize", {{"label", "other"}}).ok);
  EXPECT_TRUE(call("plugin:window|set_focus").ok);
  EXPECT_TRUE(call("plugin:webview|internal_toggle_devtools").ok);
  // Only operations are recorded; the is_minimized question asked in between leaves no entry.
  EXPECT_EQ(main().calls, (std::vector<std::string>{"minimize", "focus", "toggle_inspector"}));
  EXPECT_EQ(backend->windows.at(1)->calls, std::vector<std::string>{"toggle_maximize"});
  EXPECT_TRUE(main().inspector_open);
  // An unknown label is an error and does not fall back to the calling window.
  EXPECT_EQ(call("plugin:window|is_minimized", {{"label", "nowhere"}}).error,
            "there is no window labelled \"nowhere\"");
}

TEST_F(Services, CloseRaisesTheCloseRequestThatTheProgramMayPrevent) {
  // The backend goes with the application that owned it, so the backend pointer must not be used
  // again until it is set to the new one below.
  app.reset();  // rebuilt below with a handler that keeps windows, as the program does
  webshell::AppContext context;
  context.permissions["plugin:window|close"] = {
      {webshell::GrantContext::local(), {webshell::Glob::label("main")}, {}, {}}};
  auto owned = std::make_unique<HeadlessBackend>();
  backend = owned.get();
  webshell::AppBuilder builder;
  // The handler has to do both: preventing the close keeps the window alive, and hiding it is what
  // makes it disappear for the user.
  builder.on_window_event([](const webshell::Window& w, const webshell::WindowEvent& e) {
    if (auto* close = std::get_if<webshell::CloseRequested>(&e)) {
      close->prevent_close();
      (void)w.hide();
    }
  });
  app.emplace(std::move(builder).build(std::move(context), std::move(owned)).value());
  webshell::WindowOptions options;
  options.label = "main";
  ASSERT_TRUE(app->handle().create_window(options).ok());
  // The command succeeds even though the close is prevented: it raises the request and does not
  // promise that the window goes.
  EXPECT_TRUE(call("plugin:window|close").ok);
  EXPECT_FALSE(main().visible);
  EXPECT_FALSE(main().destroyed);
}

TEST_F(Services, MonitorsAndThePointer) {
  // The monitors lie side by side: the left one covers x from 0 to 1919 and the right one starts
  // at 1920, with a different scale.
  webshell::Monitor left{"DP-1", {{0, 0}, {1920, 1080}}, 1};
  webshell::Monitor right{"HDMI-1", {{1920, 0}, {2560, 1440}}, 2};
  // After the list come the index of the primary monitor (1, HDMI-1), the index of the current one
  // (0, DP-1) and the pointer position.
  main().screens = {{left, right}, 1, 0, webshell::Position{5, 6}};
  const json left_json = {{"name", "DP-1"},
                          {"position", {{"x", 0}, {"y", 0}}},
                          {"size", {{"width", 1920}, {"height", 1080}}},
                          {"scaleFactor", 1.0}};
  EXPECT_EQ(call("plugin:window|available_monitors").value.size(), 2u);
  EXPECT_EQ(call("plugin:window|current_monitor").value, left_json);
  EXPECT_EQ(call("plugin:window|primary_monitor").value["name"], "HDMI-1");
  // 1919 is the last column of the left monitor and 1920 the first of the right one: the left edge
  // belongs to a monitor, position plus width no longer does. At x = -1 there is no monitor, and
  // the answer is null rather than the nearest one.
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", 1919}, {"y", 10}}).value, left_json);
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", 1920}, {"y", 10}}).value["name"], "HDMI-1");
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", -1}, {"y", 10}}).value, json(nullptr));
  // Text holding a number is not converted; the error names the argument.
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", "1"}, {"y", 10}}).error,
            "the argument \"x\" must be a number");
  EXPECT_EQ(call("plugin:window|cursor_position").value, (json{{"x", 5}, {"y", 6}}));
}

TEST_F(Services, WhatTheDisplayOrLinuxLacksIsRefusedNotInvented) {
  // No monitors known, no pointer, no position: as on Wayland.
  EXPECT_EQ(call("plugin:window|current_monitor").value, json(nullptr));
  // An unknown current monitor is an ordinary null answer, but an unknown position is an error, so
  // a page cannot mistake it for a real point such as 0, 0.
  EXPECT_EQ(call("plugin:window|cursor_position").error,
            "the pointer position is not available on this display server");
  EXPECT_EQ(call("plugin:window|outer_position").error,
            "window positions are not available on this display server");
  // SetUp grants this command too, so the error is about the platform and not about permission.
  EXPECT_EQ(call("plugin:window|activity_name").error, "window.activity_name is not supported on Linux");
}

}  // namespace
