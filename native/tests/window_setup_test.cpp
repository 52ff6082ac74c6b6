// setup_app and the main window it makes, on the headless backend.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/headless_app.hpp"
#include "window/main_window.hpp"
#include "window/setup_app.hpp"
#include "window/start_url.hpp"

namespace {

using orvantis::testing::HeadlessApp;

// Fixes the start address in the environment around each test, so resolve_start_url() gives the
// same result whatever the machine has set; the tests must call it in their body, after SetUp has
// run.
class SetupApp : public ::testing::Test {
 protected:
  void SetUp() override { setenv("VELQ_DESKTOP_URL", "http://127.0.0.1:3000/dashboard", 1); }
  void TearDown() override { unsetenv("VELQ_DESKTOP_URL"); }
};

TEST_F(SetupApp, CreatesTheMainWindowWithEveryOption) {
  HeadlessApp app;
  ASSERT_TRUE(orvantis::setup_app(app.handle(), orvantis::resolve_start_url()).ok());
  // An ASSERT rather than an EXPECT, since the checks below read that one window.
  ASSERT_EQ(app.backend->windows.size(), 1u);
  const webshell::WindowOptions& o = app.window().options;
  EXPECT_EQ(o.label, "main");
  EXPECT_EQ(o.url, "http://127.0.0.1:3000/dashboard");
  EXPECT_EQ(o.title, "Orvantis");
  EXPECT_EQ(o.inner_size, (webshell::Size{1200, 820}));
  EXPECT_EQ(o.min_inner_size, (webshell::Size{820, 600}));
  EXPECT_EQ(o.title_bar_style, webshell::TitleBarStyle::overlay);
  EXPECT_TRUE(o.hidden_title);
  EXPECT_TRUE(o.visible);
  // One space, and only one, before the shell's token; 117 characters of base.
  EXPECT_EQ(o.user_agent,
            "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
            "Version/17.4 Safari/605.1.15 Kivrano-Desktop/1.0");
  EXPECT_EQ(orvantis::USER_AGENT_BASE.size(), 117u);

  EXPECT_EQ(app.window().controls_inset, (std::pair<double, double>{16, 18}));
  ASSERT_TRUE(app.backend->menu);
  EXPECT_EQ(app.backend->menu->submenus.size(), 3u);
  EXPECT_TRUE(app.handle().get_window("main"));
}

TEST_F(SetupApp, RefusedOrMissingInsetDoesNotStopStartUp) {
  HeadlessApp refusing;
  refusing.backend->failing_window_ops = {"inset_controls"};
  HeadlessApp without_title_bar(false);
  // Both ways of having no inset must end alike: start-up succeeds, the inset stays unset, and the
  // menu, which is made after the window, is still there.
  for (HeadlessApp* app : {&refusing, &without_title_bar}) {
    ASSERT_TRUE(orvantis::setup_app(app->handle(), orvantis::resolve_start_url()).ok());
    EXPECT_FALSE(app->window().controls_inset);
    EXPECT_TRUE(app->backend->menu);
  }
}

TEST_F(SetupApp, WindowFailureStopsBeforeTheMenu) {
  HeadlessApp app;
  app.backend->fail_create_window = "no window today";
  webshell::Status s = orvantis::setup_app(app.handle(), orvantis::resolve_start_url());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "no window today");
  // An absent menu shows the order of the steps: the window comes first, and its failure returns
  // at once with the backend's message unchanged.
  EXPECT_FALSE(app.backend->menu);
}

TEST_F(SetupApp, MenuFailureFailsAfterTheWindowExists) {
  HeadlessApp app;
  app.backend->fail_set_menu = "menu refused";
  webshell::Status s = orvantis::setup_app(app.handle(), orvantis::resolve_start_url());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "menu refused");
  // The window made before the menu failed is not taken back, so a caller that gets this error
  // still has a "main" window.
  EXPECT_TRUE(app.handle().get_window("main"));
}

TEST_F(SetupApp, SecondMainWindowIsRefused) {
  HeadlessApp app;
  ASSERT_TRUE(orvantis::setup_app(app.handle(), orvantis::resolve_start_url()).ok());
  // The first call has taken the label "main", and labels are unique within an application, so the
  // same call now fails instead of replacing the window.
  webshell::Status again = orvantis::setup_app(app.handle(), orvantis::resolve_start_url());
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "a window labelled \"main\" already exists");
}

}  // namespace
