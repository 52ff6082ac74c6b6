// The window on a high-density screen: the toolkit told to draw at twice the pixels
// (GDK_SCALE=2), as a desktop does on such a screen. The test display is made large enough for
// the whole window at that scale (see the e2e tests' CMakeLists.txt).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/page_test.hpp"
#include "support/picture.hpp"

namespace orvantis::testing {
namespace {

// A box of 200 x 100 CSS pixels at (300, 300) on white, and what the page and the bridge say
// about sizes, once the first frame is laid out.
constexpr TestPage TEST_PAGE{.title = "scale",
                             .head = R"html(<style>body { margin: 0; background: #ffffff; }</style>)html",
                             .body = R"html(
<div style="position:absolute;left:300px;top:300px;width:200px;height:100px;background:#d61f8c"></div>
<script>
const shell = window.__WEBSHELL__;
requestAnimationFrame(async () => {
  try {
    report('facts', {
      ratio: devicePixelRatio, width: innerWidth, height: innerHeight,
      scale: await shell.invoke('plugin:window|scale_factor', {}),
      inner: await shell.invoke('plugin:window|inner_size', {}),
    });
  } catch (e) {
    report('facts', {error: String(e)});
  }
});
</script>
)html"};

using ScaleE2E = PageTestOf<TEST_PAGE>;

constexpr Pixel BOX{0xd6, 0x1f, 0x8c};
constexpr Pixel WHITE{0xff, 0xff, 0xff};

TEST_F(ScaleE2E, AtScaleTwoTheWindowIs1200x820LogicalAndThePageDrawsAtTwiceThePixels) {
  start("http://localhost:3000/dashboard", {{"GDK_SCALE", "2"}});
  auto facts = wait_report("facts");
  ASSERT_TRUE(facts) << seen() << "\n" << shell->stderr_text();
  ASSERT_FALSE(facts->contains("error")) << facts->dump();
  EXPECT_EQ(facts->at("ratio"), 2) << facts->dump();
  EXPECT_EQ(facts->at("width"), 1200);
  EXPECT_EQ(facts->at("height"), 820);
  EXPECT_EQ(facts->at("scale"), 2);
  EXPECT_EQ(facts->at("inner"), json({{"width", 1200}, {"height", 820}}));

  window = wait_for_visible_window(10s);
  ASSERT_TRUE(window);
  auto geometry = window_geometry(*window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 2400) << "the screen: "
                                   << command_output("xdotool getdisplaygeometry").value_or("?");
  EXPECT_EQ(geometry->height, 1640);

  const std::string name = "scale-2.png";
  std::optional<Picture> shot;
  // The first report comes with the first frame; the box is on the screen a moment later.
  ASSERT_TRUE(eventually(
      [&] {
        shot = window_screenshot(*window, name);
        return shot && shot->width > 1005 && shot->height > 805 && shot->at(604, 604) == BOX;
      },
      15s))
      << "the box never showed at twice its CSS position; see " << name;
  // Device pixels: the box covers x 600-999 and y 600-799, nothing around it.
  struct Point {
    int x, y;
    Pixel colour;
  };
  for (const auto& [x, y, colour] : {Point{604, 604, BOX}, Point{995, 795, BOX}, Point{595, 700, WHITE},
                                     Point{1005, 700, WHITE}, Point{800, 805, WHITE}, Point{800, 595, WHITE}})
    EXPECT_EQ(shot->at(x, y), colour) << x << "," << y << " in " << name;
}

}  // namespace
}  // namespace orvantis::testing
