// The desktop's light or dark preference, from a settings portal of the test's own
// (support/settings_portal.py) on the private session bus, or from the toolkit's own setting
// without one: the pages' prefers-color-scheme, the built-in page's colours, the title
// strip and the page's window theme query follow it, from the first script on and while the
// shell runs; and the scroll bars pages get with each choice of renderers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "support/bus_service.hpp"
#include "support/page_test.hpp"
#include "support/picture.hpp"
#include "support/shell_process.hpp"

namespace orvantis::testing {
namespace {

// A flat grey page that follows the scheme: it tells what its first script sees, what it
// and the window's theme query see once loaded, and every change of the scheme. Only the
// title strip's controls differ from the grey in the window's top-left corner.
constexpr TestPage TEST_PAGE{
    .title = "appearance",
    .head =
        R"html(<style>:root { color-scheme: light dark; } html, body { margin: 0; height: 100%; background: #808080; }</style>)html",
    .body = R"html(
<script>
const dark = matchMedia('(prefers-color-scheme: dark)');
report('start', dark.matches);
addEventListener('load', async () => report('loaded', {dark: dark.matches, theme: await window.webshell.window.theme()}));
let changes = 0;
dark.addEventListener('change', async (event) => {
  const n = ++changes;
  report('change', {n, dark: event.matches, theme: await window.webshell.window.theme()});
});
</script>
)html"};

// Starts the stand-in portal holding `scheme` (a number, or text as a faulty portal might
// send); `version` 1 has only Read.
std::unique_ptr<BusService> start_portal(const std::string& scheme, int version) {
  auto portal = std::make_unique<BusService>("settings_portal.py",
                                             std::vector<std::string>{scheme, std::to_string(version)});
  EXPECT_TRUE(portal->ready()) << "the settings portal did not come up";
  return portal;
}

// Has the portal tell every listener that the user chose `scheme`.
bool switch_scheme(int scheme) {
  const std::string command =
      "timeout 10 dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop "
      "/org/freedesktop/portal/desktop com.velq.tests.Appearance.Set uint32:" +
      std::to_string(scheme) + " >/dev/null";
  return std::system(command.c_str()) == 0;
}

// How many pixels of the rectangle are light (text or controls on a dark ground) and how
// many dark (the same on a light ground).
struct Tones {
  int light = 0;
  int dark = 0;
};
Tones tones(const Picture& picture, int x0, int y0, int width, int height) {
  Tones t;
  for (int y = y0; y < y0 + height && y < picture.height; ++y)
    for (int x = x0; x < x0 + width && x < picture.width; ++x) {
      const int l = picture.at(x, y).lightness();
      t.light += l > 200 ? 1 : 0;
      t.dark += l < 60 ? 1 : 0;
    }
  return t;
}

// The window's top-left corner, where the title strip's controls float over the page.
constexpr int STRIP_WIDTH = 200;
constexpr int STRIP_HEIGHT = 64;

class AppearanceE2E : public PageTestOf<TEST_PAGE> {
 protected:
  // The toolkit's own setting, as the user would have it in their GTK settings.
  void toolkit_prefers_dark() {
    std::filesystem::create_directories(home + "/config/gtk-4.0");
    std::ofstream(home + "/config/gtk-4.0/settings.ini")
        << "[Settings]\ngtk-application-prefer-dark-theme=1\n";
  }
};

TEST_F(AppearanceE2E, PagesAndTheThemeQueryFollowThePortalOrElseTheToolkitFromTheStart) {
  struct Case {
    const char* what;
    std::optional<std::string> portal_scheme;  // none: no portal on the bus
    int portal_version;
    bool toolkit_dark;
    bool expected_dark;
    bool warns = false;  // about an answer that is no colour scheme
  };
  const Case cases[] = {
      {"no portal, toolkit light (as before)", std::nullopt, 0, false, false},
      {"no portal, toolkit dark", std::nullopt, 0, true, true},
      {"portal dark over a light toolkit, ReadOne", "1", 2, false, true},
      {"portal dark, a portal with Read only", "1", 1, false, true},
      {"portal light over a dark toolkit", "2", 2, true, false},
      {"portal without a preference: the toolkit's dark stands", "0", 2, true, true},
      {"portal answering with text: ignored, the toolkit's dark stands", "dark", 2, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home + "/config");
    if (c.toolkit_dark) toolkit_prefers_dark();
    std::unique_ptr<BusService> portal;
    if (c.portal_scheme) portal = start_portal(*c.portal_scheme, c.portal_version);
    const std::size_t from = server.requests().size();
    start("http://localhost:3000/appearance");

    auto first = wait_report("start", from);
    ASSERT_TRUE(first) << shell->stderr_text();
    EXPECT_EQ(*first, c.expected_dark);
    loaded = wait_report("loaded", from);
    ASSERT_TRUE(loaded) << shell->stderr_text();
    EXPECT_EQ(*loaded, (json{{"dark", c.expected_dark}, {"theme", c.expected_dark ? "dark" : "light"}}));
    if (portal) {
      // A portal of version 1 is asked with Read after ReadOne was found missing.
      auto read = portal->wait_for("read", 5s);
      ASSERT_TRUE(read);
      EXPECT_EQ(*read, (json{{"read", c.portal_version >= 2 ? "ReadOne" : "Read"},
                             {"namespace", "org.freedesktop.appearance"},
                             {"key", "color-scheme"}}));
    }
    // No portal, or a plain answer, is nothing to warn about; an answer of the wrong kind is.
    const std::string said = shell->stderr_text();
    EXPECT_EQ(said.find("the desktop's") != std::string::npos, c.warns) << said;
    if (c.warns) {
      EXPECT_NE(said.find("colour scheme came as \"s\""), std::string::npos) << said;
    }
    shell.reset();
  }
}

TEST_F(AppearanceE2E, TheBuiltInPageShowsLightTextOnADarkGroundWhenTheDesktopPrefersDark) {
  auto portal = start_portal("1", 2);
  start("webshell://localhost/");
  window = wait_for_visible_window(30s);
  ASSERT_TRUE(window) << shell->stderr_text();

  // The page's heading, line and button sit in the middle of the window, on the page's
  // ground, which fills the rest. The window is on the screen before the page is drawn
  // (the toolkit's dark window, then the engine's white until the page is there).
  std::optional<Picture> shot;
  Tones middle;
  bool dark_ground = false;
  eventually(
      [&] {
        shot = window_screenshot(*window, "appearance-dark-built-in-page.png");
        if (!shot || shot->width < 400) return false;
        middle = tones(*shot, shot->width / 4, shot->height / 3, shot->width / 2, shot->height / 3);
        dark_ground = shot->at(shot->width - 20, shot->height - 20).lightness() < 60;
        return dark_ground && middle.light > 300;
      },
      20s);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(dark_ground) << "the page's ground is not dark";
  EXPECT_GT(middle.light, 300) << "no light text in the middle of the page";
  EXPECT_GT(middle.dark, 10 * middle.light) << "the ground around the text is not dark";
}

TEST_F(AppearanceE2E, AChangeWhileRunningReachesThePageAndTheTitleStrip) {
  auto portal = start_portal("2", 2);
  start_shown("http://localhost:3000/appearance", "loaded");
  ASSERT_TRUE(window);
  EXPECT_EQ(*loaded, (json{{"dark", false}, {"theme", "light"}}));

  auto strip = [&](const std::string& name) -> Tones {
    std::optional<Picture> shot = window_screenshot(*window, name);
    EXPECT_TRUE(shot);
    return shot ? tones(*shot, 0, 0, STRIP_WIDTH, STRIP_HEIGHT) : Tones{};
  };
  // Light: the controls are drawn dark on the grey page.
  const Tones light = strip("appearance-light-strip.png");
  EXPECT_GT(light.dark, 50);
  EXPECT_EQ(light.light, 0);

  ASSERT_TRUE(switch_scheme(1));
  auto to_dark = wait_report("change", 0, 15s);
  ASSERT_TRUE(to_dark) << shell->stderr_text();
  EXPECT_EQ(*to_dark, (json{{"n", 1}, {"dark", true}, {"theme", "dark"}}));
  // Dark: the same controls turn light.
  Tones dark;
  eventually(
      [&] {
        dark = strip("appearance-dark-strip.png");
        return dark.light > 50;
      },
      5s);
  EXPECT_GT(dark.light, 50);
  EXPECT_EQ(dark.dark, 0);

  // The user takes the preference back: the toolkit's own setting (light here) returns.
  ASSERT_TRUE(switch_scheme(0));
  std::optional<json> back;
  eventually(
      [&] {
        auto changes = reports("change");
        if (changes.size() >= 2) back = changes[1];
        return back.has_value();
      },
      15s);
  ASSERT_TRUE(back) << shell->stderr_text();
  EXPECT_EQ(*back, (json{{"n", 2}, {"dark", false}, {"theme", "light"}}));
  EXPECT_TRUE(shell->running());
}

// A page taller than the window: it tells how much of the window's width its scroll bar takes.
constexpr TestPage TALL_PAGE{
    .title = "scroll bars",
    .head = R"html(<style>html, body { margin: 0; } body { height: 300vh; }</style>)html",
    .body = R"html(
<script>
addEventListener('load', () => report('scroll-bar', innerWidth - document.documentElement.clientWidth));
</script>
)html"};

class ScrollBarsE2E : public PageTestOf<TALL_PAGE> {};

// Without a GPU the toolkit's overlay scroll bars fade with a whole-window redraw per frame
// after each burst of typing, so the shell's own software renderers come with classic ones;
// a renderer the user chose keeps the toolkit's own.
TEST_F(ScrollBarsE2E, ClassicWithTheShellsOwnSoftwareRenderersOverlayWithTheUsers) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    bool classic;
  };
  const Case cases[] = {
      {"the shell's own choice, as in every test", {}, true},
      {"the user chose cairo", {{"GSK_RENDERER", "cairo"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t from = server.requests().size();
    start("http://localhost:3000/", c.env);
    auto width = wait_report("scroll-bar", from);
    ASSERT_TRUE(width) << shell->stderr_text();
    if (c.classic)
      EXPECT_GT(width->get<int>(), 0);
    else
      EXPECT_EQ(width->get<int>(), 0);
    shell.reset();
  }
}

}  // namespace
}  // namespace orvantis::testing
