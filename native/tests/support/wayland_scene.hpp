#pragma once

// What the end-to-end tests see of the windows on Wayland, where a client cannot list other
// clients' windows: the compositor's own account of its scene, from a weston run with
// --debug (read with `weston-debug scene-graph`).
#include <optional>
#include <string>
#include <vector>

namespace orvantis::testing {

struct SceneWindow {
  std::string id;  // "<pid>/<surface id>": the same while the window is on the screen
  std::string title;
};

// The top-level windows on the screen, the one in front first; nothing when the compositor
// cannot be asked.
std::optional<std::vector<SceneWindow>> wayland_windows();

// The top-level windows in a scene-graph dump, in its order (front first).
std::vector<SceneWindow> parse_scene_graph(const std::string& dump);

}  // namespace orvantis::testing
