// The application menu and the Settings command, on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_app.hpp"
#include "window/app_menu.hpp"
#include "window/menu_events.hpp"
#include "window/setup_app.hpp"
#include "window/start_url.hpp"

namespace {

using orvantis::testing::HeadlessApp;
using webshell::MenuItem;
using webshell::MenuRole;

// One line per entry: "custom <id> <label> <accelerator>", "<role> [label]" or "---".
std::vector<std::string> describe(const MenuItem& submenu) {
  // Submenus are named but not descended into, so a nested one would show up as a single
  // unexpected line.
  std::vector<std::string> out;
  for (const MenuItem& item : submenu.items) {
    switch (item.kind) {
      case MenuItem::Kind::separator: out.push_back("---"); break;
      case MenuItem::Kind::custom: {
        const auto& a = item.accelerator;
        // Only the primary flag and the key are written: primary with "," gives "Primary+,", and
        // an item without an accelerator gives "none".
        std::string acc = a ? std::string(a->primary ? "Primary+" : "") + a->key : "none";
        out.push_back("custom " + item.id + " " + item.label + " " + acc + (item.enabled ? "" : " disabled"));
        break;
      }
      case MenuItem::Kind::predefined:
        out.push_back(item.id + (item.label.empty() ? "" : " " + item.label));
        break;
      case MenuItem::Kind::submenu: out.push_back("submenu " + item.label); break;
    }
  }
  return out;
}

TEST(AppMenu, ThreeSubmenusWithTheirItemsInOrder) {
  auto menu = orvantis::app_menu();
  ASSERT_TRUE(menu.ok());
  const auto& subs = menu.value().submenus;
  // Asserted rather than expected, because the lines below index up to subs[2].
  ASSERT_EQ(subs.size(), 3u);
  EXPECT_EQ(subs[0].label, "Orvantis");
  EXPECT_EQ(describe(subs[0]),
            (std::vector<std::string>{"webshell:about", "---", "custom settings Settings… Primary+,", "---",
                                      "webshell:hide", "---", "webshell:quit"}));
  EXPECT_EQ(subs[1].label, "Edit");
  EXPECT_EQ(describe(subs[1]),
            (std::vector<std::string>{"webshell:undo", "webshell:redo", "---", "webshell:cut",
                                      "webshell:copy", "webshell:paste", "webshell:select-all"}));
  EXPECT_EQ(subs[2].label, "Window");
  EXPECT_EQ(describe(subs[2]),
            (std::vector<std::string>{"webshell:minimize", "webshell:close-window Close Window"}));

  // The about item carries an about record with every field absent.
  ASSERT_TRUE(subs[0].items[0].about);
  EXPECT_EQ(*subs[0].items[0].about, webshell::AboutInfo{});
  EXPECT_TRUE(webshell::validate(menu.value()).ok());
}

// app_menu() builds a new menu on each call, so the first half compares by value. The second half
// makes the backend refuse and expects its message to come back unchanged.
TEST(AppMenu, BuildInstallsItAsTheApplicationMenu) {
  HeadlessApp app;
  ASSERT_TRUE(orvantis::build_app_menu(app.handle()).ok());
  EXPECT_EQ(app.backend->menu, orvantis::app_menu().value());

  app.backend->fail_set_menu = "refused";
  webshell::Status s = orvantis::build_app_menu(app.handle());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "refused");
}

class SettingsCommand : public ::testing::Test {
 protected:
  // Listening starts before the test body runs, so no event is missed. The name is spelled out, so
  // a changed SETTINGS_EVENT fails the tests that expect an event.
  void SetUp() override {
    app.handle().listen("menu://settings",
                        [this](const nlohmann::json& payload) { received.push_back(payload); });
  }
  void with_main_window() {
    // The last argument replaces a value already set outside the test. The variable is needed only
    // until the start address is resolved.
    setenv("VELQ_DESKTOP_URL", "http://127.0.0.1:3000/dashboard", 1);
    ASSERT_TRUE(orvantis::setup_app(app.handle(), orvantis::resolve_start_url()).ok());
    unsetenv("VELQ_DESKTOP_URL");
    // Drops whatever setup did to the window, so that later checks see only the calls made after
    // it.
    app.window().calls.clear();
  }
  HeadlessApp app;
  std::vector<nlohmann::json> received;
};

TEST_F(SettingsCommand, SendsOneNullEventAndLeavesTheWindowAlone) {
  with_main_window();
  app.backend->activate("settings");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].is_null());
  EXPECT_TRUE(app.window().calls.empty());
}

// The window's existence is all the handler asks for, so a hidden one still gets the event. The
// recorded calls must be exactly the test's own hide(); a show or focus by the handler would add
// an entry.
TEST_F(SettingsCommand, ReachesAHiddenPageWithoutShowingIt) {
  with_main_window();
  ASSERT_TRUE(app.handle().get_window("main")->hide().ok());
  app.backend->activate("settings");
  EXPECT_EQ(received.size(), 1u);
  EXPECT_FALSE(app.window().visible);
  EXPECT_EQ(app.window().calls, std::vector<std::string>{"hide"});
}

// setup_app is not run here, so the window lookup finds nothing and the handler returns before it
// emits. The id is the right one, which leaves the missing window as the only reason for silence.
TEST_F(SettingsCommand, NothingWithoutAMainWindow) {
  orvantis::handle_menu_event(app.handle(), {"settings"});
  EXPECT_TRUE(received.empty());
}

// The main window exists, so only the id comparison can stop the event. The near misses show that
// it is exact: a change of case, an outer space, or an extra prefix or suffix is enough to be
// ignored.
TEST_F(SettingsCommand, OtherIdsAreIgnored) {
  with_main_window();
  for (const char* id : {"Settings", "SETTINGS", "settings ", " settings", "settings2", "my-settings", "",
                         "webshell:quit", "webshell:close-window"})
    orvantis::handle_menu_event(app.handle(), {id});
  EXPECT_TRUE(received.empty());
}

}  // namespace
