#include "platform/zoom_levels.hpp"

#include <gtest/gtest.h>

namespace {

using namespace webshell::detail::zoom;

TEST(ZoomLevels, StepInAndOutBetween50And300Percent) {
  struct Case {
    double from, in, out;
  };
  const Case cases[] = {
      {1.0, 1.1, 0.9},
      {1.1, 1.25, 1.0},
      {0.5, 0.67, 0.5},
      {3.0, 3.0, 2.5},
      // the engine hands levels back as they were set, give or take rounding
      {1.0999999, 1.25, 1.0},
      {0.67000001, 0.75, 0.5},
      // a level set between steps (by the page's own bridge call) goes to the next step
      {1.3, 1.5, 1.25},
      {0.2, 0.5, 0.5},
      {4.0, 3.0, 3.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(zoomed_in(c.from), c.in) << c.from;
    EXPECT_DOUBLE_EQ(zoomed_out(c.from), c.out) << c.from;
  }
  double level = DEFAULT_LEVEL;
  for (int i = 0; i < 20; ++i) level = zoomed_in(level);
  EXPECT_DOUBLE_EQ(level, 3.0);
  for (int i = 0; i < 20; ++i) level = zoomed_out(level);
  EXPECT_DOUBLE_EQ(level, 0.5);
}

}  // namespace
