// The real program on a private display and session bus, loading a test page from a
// recording server on http://localhost:3000.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/page_test.hpp"
#include "support/picture.hpp"
#include "support/session_lane.hpp"
#include "window/main_window.hpp"

namespace orvantis::testing {
namespace {

// Reports its content size when loaded and resized, and pings every 200 ms.
constexpr TestPage TEST_PAGE{
    .title = "test page",
    .head = R"html(<style>body { margin: 0; background: #dfe8f5; font: 20px sans-serif; }</style>)html",
    .body = R"html(
<h1 style="margin:96px 48px">Test page</h1>
<script>
report('load', {w: innerWidth, h: innerHeight, href: location.href});
addEventListener('resize', () => report('resize', {w: innerWidth, h: innerHeight}));
let n = 0;
setInterval(() => report('tick', {n: ++n}), 200);
</script>
)html"};

class WindowE2E : public PageTestOf<TEST_PAGE> {
 protected:
  // Starts the program on `url` and waits for the page to report that it loaded.
  void start_loaded(const std::string& url = "http://localhost:3000/dashboard") { start_shown(url, "load"); }
};

TEST_F(WindowE2E, OpensTheOverrideAt1200x820WithTheShellsUserAgent) {
  start_loaded();
  auto page = server.wait_for([](const RecordedRequest& r) { return r.target == "/dashboard"; }, 1s);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->user_agent,
            std::string(orvantis::USER_AGENT_BASE) + " " + std::string(orvantis::USER_AGENT_SUFFIX));
  EXPECT_EQ((*loaded)["href"], "http://localhost:3000/dashboard");
  EXPECT_EQ((*loaded)["w"], 1200);
  EXPECT_EQ((*loaded)["h"], 820);
  auto geometry = window_geometry(*window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 1200);
  EXPECT_EQ(geometry->height, 820);
}

// What the user sees, read from a screenshot of the display (in either lane): the page's
// background fills exactly 1200 x 820 pixels, and the title strip (the window controls and
// the menu button) is drawn over its top-left corner and nowhere else along the top.
TEST_F(WindowE2E, IsDrawnAt1200x820WithTheTitleStripOverThePage) {
  start_loaded();
  const Pixel page{0xdf, 0xe8, 0xf5};
  const std::string name =
      std::string("window-") + (session_lane() == Lane::wayland ? "wayland" : "x11") + ".png";
  const std::string path = std::string(VELQ_SCREENSHOT_DIR) + "/" + name;
  std::optional<Picture> shot;
  std::optional<Box> area;
  // The page paints a moment after it reports its load.
  EXPECT_TRUE(eventually(
      [&] {
        shot = screenshot(name);
        area = shot ? bounds_of(*shot, page) : std::nullopt;
        return area && area->width == 1200 && area->height == 820;
      },
      20s))
      << "the page's colour covers "
      << (area ? std::to_string(area->width) + " x " + std::to_string(area->height) : std::string("nothing"))
      << " in " << path;
  ASSERT_TRUE(area);
  auto count_in = [&](int left, int top, int right, int bottom, auto predicate) {
    int n = 0;
    for (int y = area->y + top; y < area->y + bottom; ++y)
      for (int x = area->x + left; x < area->x + right; ++x) n += predicate(shot->at(x, y)) ? 1 : 0;
    return n;
  };
  // The controls' symbols are dark strokes on the strip, 6 px in from the corner.
  const int dark = count_in(6, 6, 200, 48, [](Pixel c) { return c.r < 110 && c.g < 110 && c.b < 110; });
  EXPECT_GE(dark, 60) << "no title strip in the top-left corner of " << path;
  const int not_page = count_in(320, 0, area->width, 48, [&](Pixel c) { return !(c == page); });
  EXPECT_EQ(not_page, 0) << "the top edge beyond the strip is not the page's in " << path;
}

TEST_F(WindowE2E, SurroundingSpacesOfTheOverrideAreDropped) {
  start_loaded("  http://localhost:3000/dashboard?spaced=1 ");
  EXPECT_EQ((*loaded)["href"], "http://localhost:3000/dashboard?spaced=1");
}

TEST_F(WindowE2E, CannotBeMadeSmallerThan820x600) {
  start_loaded();
  auto resized_to = [&](int w, int h) {
    return server.wait_for(
        [&](const RecordedRequest& r) {
          return report_kind(r) == "resize" && report_data(r) == json{{"w", w}, {"h", h}};
        },
        10s);
  };
  // A size above the minimum is taken as asked, so the window does follow resize requests.
  ASSERT_TRUE(resize_window(*window, 1000, 700));
  ASSERT_TRUE(resized_to(1000, 700));
  ASSERT_TRUE(resize_window(*window, 400, 300));
  ASSERT_TRUE(resized_to(820, 600)) << "the content area did not stop at 820 x 600";
  auto geometry = window_geometry(*window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 820);
  EXPECT_EQ(geometry->height, 600);
  for (const json& size : reports("resize")) {
    EXPECT_GE(size["w"], 820) << size;
    EXPECT_GE(size["h"], 600) << size;
  }
}

TEST_F(WindowE2E, CtrlWHidesTheWindowAndThePageKeepsRunning) {
  start_loaded();
  ASSERT_TRUE(send_keys(*window, "ctrl+w"));
  ASSERT_TRUE(eventually([] { return !window_visible(); }, 10s)) << "the window is still shown";
  std::size_t ticks = count("tick");
  EXPECT_TRUE(eventually([&] { return count("tick") >= ticks + 3; }, 10s)) << "the hidden page stopped";
  EXPECT_TRUE(shell->running());
}

TEST_F(WindowE2E, CtrlMAndCtrlHMinimise) {
  start_loaded();
  for (const char* keys : {"ctrl+m", "ctrl+h"}) {
    ASSERT_TRUE(send_keys(*window, keys));
    EXPECT_TRUE(eventually([] { return !window_visible(); }, 10s)) << keys;
    EXPECT_TRUE(shell->running());
    // Bring it back the way a task bar would, for the next key.
    ASSERT_TRUE(eventually([&] { return activate_window(*window); }, 5s));
    ASSERT_TRUE(wait_for_visible_window(10s)) << keys;
  }
}

TEST_F(WindowE2E, CtrlQEndsTheProcessWithStatusZero) {
  start_loaded();
  ASSERT_TRUE(send_keys(*window, "ctrl+q"));
  EXPECT_EQ(shell->wait_exit(15s), 0) << shell->stderr_text();
}

TEST_F(WindowE2E, ASignedInUserIsStillSignedInAfterARestart) {
  start_loaded("http://localhost:3000/sign-in");
  ASSERT_TRUE(window);
  ASSERT_TRUE(send_keys(*window, "ctrl+q"));
  ASSERT_EQ(shell->wait_exit(15s), 0);
  std::size_t before = server.requests().size();
  start("http://localhost:3000/dashboard");  // on the same home
  auto page = server.wait_for([](const RecordedRequest& r) { return r.target == "/dashboard"; }, 30s, before);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->cookie, "session=kept");
}

TEST(StartupE2E, WithoutADisplayTheBuildFails) {
  ShellProcess shell(std::map<std::string, std::string>{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  std::optional<int> status = shell.wait_exit(30s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 1);
  EXPECT_TRUE(shell.stderr_text().starts_with("error while building the Orvantis desktop app: "))
      << shell.stderr_text();
}

}  // namespace
}  // namespace orvantis::testing
