#include "support/wayland_scene.hpp"

#include <regex>
#include <sstream>

#include "support/command_output.hpp"

namespace orvantis::testing {

std::vector<SceneWindow> parse_scene_graph(const std::string& dump) {
  // Layers are listed from the top down and the views of each layer from the front back, so
  // the first top-level view is the one in front. A minimised window is in no listed layer.
  // A view line reads, for example:
  //   View 0 (role xdg_toplevel, PID 42, surface ID 13, top-level window 'Orvantis' of com.velq.desktop,
  //   0x..):
  static const std::regex view(
      R"(^\s*View \d+ \(role xdg_toplevel, PID (\d+), surface ID (\d+), top-level window '(.*)' of )");
  std::vector<SceneWindow> windows;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, view)) windows.push_back({m[1].str() + "/" + m[2].str(), m[3].str()});
  }
  return windows;
}

std::optional<std::vector<SceneWindow>> wayland_windows() {
  std::optional<std::string> dump = command_output("weston-debug scene-graph");
  if (!dump || dump->find("Weston scene graph") == std::string::npos) return std::nullopt;
  return parse_scene_graph(*dump);
}

}  // namespace orvantis::testing
