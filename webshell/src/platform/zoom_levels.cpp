#include "platform/zoom_levels.hpp"

#include <array>

namespace webshell::detail::zoom {
namespace {

constexpr std::array LEVELS{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// Levels come back from the engine as doubles; one this close to a step is on it.
constexpr double SAME = 0.005;

}  // namespace

double zoomed_in(double level) {
  for (double step : LEVELS)
    if (step > level + SAME) return step;
  return LEVELS.back();
}

double zoomed_out(double level) {
  for (auto it = LEVELS.rbegin(); it != LEVELS.rend(); ++it)
    if (*it < level - SAME) return *it;
  return LEVELS.front();
}

}  // namespace webshell::detail::zoom
