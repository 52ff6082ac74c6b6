#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace webshell::gtk {

// What the choice of renderer depends on: the variables as the user's environment has them
// (nullopt when unset) and whether the machine has a render node this process can open.
struct RenderEnvironment {
  std::optional<std::string> gsk_renderer;    // GSK_RENDERER
  std::optional<std::string> disable_dmabuf;  // WEBKIT_DISABLE_DMABUF_RENDERER
  std::optional<std::string> software_gl;     // LIBGL_ALWAYS_SOFTWARE
  std::optional<std::string> gdk_debug;       // GDK_DEBUG
  bool render_node = false;
};

// The variables the shell sets for itself, as name and value, before the toolkit starts.
std::vector<std::pair<std::string, std::string>> render_settings(const RenderEnvironment& environment);

// Reads the environment and /dev/dri and sets the variables render_settings gives. Call it
// before the toolkit or the engine starts and before any other thread reads the environment.
void apply_render_settings();

// Sets on the toolkit what goes with the shell's own software renderer: classic scroll bars,
// and the frames' memory kept while the windows draw. Call it once the toolkit has started,
// before the first window.
void apply_toolkit_render_settings();

// The names of the variables apply_render_settings set: the shell's choice for its own
// process and the engine's, which the programs it starts for the user go without.
const std::vector<std::string>& own_render_variables();

}  // namespace webshell::gtk
