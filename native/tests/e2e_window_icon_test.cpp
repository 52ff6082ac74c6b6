// The window's icon as X11 task bars and window managers read it (_NET_WM_ICON), for a
// program run from its build folder: nothing of it is installed, so the icon can only come
// from the pixels compiled into the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/picture.hpp"
#include "support/shell_process.hpp"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

// _NET_WM_ICON as numbers: width, height, then one ARGB number per pixel, rows from the top;
// more icons may follow.
std::vector<unsigned long> net_wm_icon(const std::string& window) {
  auto text = command_output("xprop -id " + window + " -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON");
  std::vector<unsigned long> numbers;
  if (!text || text->find('=') == std::string::npos) return numbers;
  std::istringstream in(text->substr(text->find('=') + 1));
  for (std::string word; std::getline(in, word, ',');) numbers.push_back(std::stoul(word));
  return numbers;
}

TEST(WindowIconE2E, AnUninstalledRunShowsTheProductIcon) {
  ShellProcess shell(std::map<std::string, std::string>{{"VELQ_DESKTOP_URL", "webshell://localhost/"}});
  auto window = wait_for_visible_window(30s);
  ASSERT_TRUE(window) << shell.stderr_text();
  std::optional<Picture> png = read_png(VELQ_ICONS_DIR "/32x32.png");
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width, 32);

  const std::vector<unsigned long> icon = net_wm_icon(*window);
  ASSERT_GE(icon.size(), 2u) << "the window has no _NET_WM_ICON";
  ASSERT_EQ(icon[0], 32u);
  ASSERT_EQ(icon[1], 32u);
  ASSERT_GE(icon.size(), 2u + 32 * 32);
  // Every pixel as the PNG has it: the same coverage, and the same colour wherever it is
  // opaque (the toolkit may store colours multiplied by a partial coverage).
  int differing = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const unsigned long argb = icon[static_cast<std::size_t>(2 + y * 32 + x)];
      const Pixel want = png->at(x, y);
      const int a = static_cast<int>(argb >> 24 & 0xff);
      const bool same = a == want.a && (a != 255 || (static_cast<int>(argb >> 16 & 0xff) == want.r &&
                                                     static_cast<int>(argb >> 8 & 0xff) == want.g &&
                                                     static_cast<int>(argb & 0xff) == want.b));
      differing += same ? 0 : 1;
    }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace orvantis::testing
