// The window on a high-density screen: the toolkit told to draw at twice the pixels
// (GDK_SCALE=2), as a desktop does on such a screen. The test display is made large enough for
// the whole window at that scale (see the e2e tests' CMakeLists.txt).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "support/page_test.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A box of 200 x 100 CSS pixels at (300, 300) on white, and what the page and the bridge say
// about sizes, once the first frame is laid out.
constexpr const char* TEST_PAGE = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>scale</title></head>
<body style="margin:0;background:#ffffff">
<div style="position:absolute;left:300px;top:300px;width:200px;height:100px;background:#d61f8c"></div>
<script>
function report(kind, data) {
  fetch('/report?kind=' + kind + '&data=' + encodeURIComponent(JSON.stringify(data)), {cache: 'no-store'});
}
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
</body></html>
)html";

class ScaleE2E : public orvantis::testing::PageTest {
 protected:
  ScaleE2E() : PageTest(TEST_PAGE) {}
};

// The colour at (x, y) of a PNG, as ImageMagick writes it ("D61F8C").
std::string pixel(const std::string& png, int x, int y) {
  auto out = orvantis::testing::command_output("convert " + png + " -format '%[hex:p{" + std::to_string(x) + "," +
                                               std::to_string(y) + "}]' info:");
  return out.value_or("unreadable").substr(0, 6);
}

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

  auto window = orvantis::testing::wait_for_visible_window(10s);
  ASSERT_TRUE(window);
  auto geometry = orvantis::testing::window_geometry(*window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 2400) << "the screen: " << orvantis::testing::command_output("xdotool getdisplaygeometry").value_or("?");
  EXPECT_EQ(geometry->height, 1640);

  std::filesystem::create_directories(VELQ_SCREENSHOT_DIR);
  const std::string shot = std::string(VELQ_SCREENSHOT_DIR) + "/scale-2.png";
  // The first report comes with the first frame; the box is on the screen a moment later.
  ASSERT_TRUE(orvantis::testing::eventually(
      [&] {
        return orvantis::testing::command_output("import -window " + *window + " " + shot, 15s) &&
               pixel(shot, 604, 604) == "D61F8C";
      },
      15s))
      << "the box never showed at twice its CSS position; see " << shot;
  // Device pixels: the box covers x 600-999 and y 600-799, nothing around it.
  struct Point {
    int x, y;
    const char* colour;
  };
  for (const auto& [x, y, colour] : {Point{604, 604, "D61F8C"}, Point{995, 795, "D61F8C"}, Point{595, 700, "FFFFFF"},
                                     Point{1005, 700, "FFFFFF"}, Point{800, 805, "FFFFFF"}, Point{800, 595, "FFFFFF"}})
    EXPECT_EQ(pixel(shot, x, y), colour) << x << "," << y << " in " << shot;
}

}  // namespace
