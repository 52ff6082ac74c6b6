#include "gtk/render_setup.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "gtk/frame_memory.hpp"

// The toolkit draws with the GPU (GSK_RENDERER unset: its GL or Vulkan renderer) and the engine
// hands frames to it as DMA-BUF buffers. On a machine without a GPU (virtual machines, remote
// desktops, a bare X server) both run on a software rasteriser instead: measured on such a
// machine, a bare window with one web view then puts its page on the screen about 1.4 to 3 times
// later than with the toolkit's cairo renderer and the engine's DMA-BUF renderer off, and holds
// about 1.7 times the memory over its processes, while the user looks at an empty window. So
// without a usable GPU the shell picks those two for itself. With a GPU it keeps the defaults:
// there they are the fast path, and they are what gives scrolling, animations and WebGL their
// hardware acceleration. A variable the user has set is their choice and is left alone.
//
// Even with the cairo renderer the toolkit opens a GL display of its own when it starts, which
// without a GPU means Mesa's software rasteriser: its compiler, a few dozen rendering threads
// and their heap in the shell's process, for a renderer that is never used. So along with
// cairo the shell turns the toolkit's GL off (GDK_DEBUG=gl-disable, the toolkit's own switch;
// the engine's web process keeps its GL for WebGL). Measured on such a machine: the page on
// the screen and loaded about a fifth sooner, a little less memory, and typing the same. The
// GL renderers were tried for typing as well: they draw a key's frame about as soon, for a
// third more processor time per key and 1.5 times the memory (bench/typing/).
//
// Along with its own cairo the shell also gives pages classic scroll bars. The engine's overlay
// scroll bars show for a few seconds after each burst of typing and fade out at the display's
// rate, and without a GPU every frame of that fade is a whole-window redraw: measured, about
// 100 ms of processor time a second while the user pauses, against about 20 with classic
// ones, which take their width from the page as chromium's do on this desktop.
namespace webshell::gtk {
namespace {

bool chosen(const std::optional<std::string>& value) {
  return value.has_value() && !value->empty();
}

// Mesa's reading of a yes/no variable: any value but these means yes.
bool says_yes(const std::optional<std::string>& value) {
  if (!chosen(value)) return false;
  std::string lower = *value;
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 5> NO{"0", "n", "no", "f", "false"};
  return std::ranges::find(NO, lower) == NO.end();
}

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// A render node (/dev/dri/renderD*) this process may open: the one sign of a GPU that can be
// read without starting a GL driver, which costs the very start-up time this is about.
bool usable_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD") &&
        ::access(entry.path().c_str(), R_OK | W_OK) == 0)
      return true;
  }
  return false;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> render_settings(const RenderEnvironment& environment) {
  if (environment.render_node && !says_yes(environment.software_gl)) return {};
  std::vector<std::pair<std::string, std::string>> settings;
  if (!chosen(environment.gsk_renderer)) {
    settings.emplace_back("GSK_RENDERER", "cairo");
    // Only with the shell's own cairo: a renderer the user picked may be a GL one.
    if (!chosen(environment.gdk_debug)) settings.emplace_back("GDK_DEBUG", "gl-disable");
  }
  if (!chosen(environment.disable_dmabuf)) settings.emplace_back("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  return settings;
}

namespace {

// Written once, by apply_render_settings on the main thread before any other thread starts.
std::vector<std::string>& set_variables() {
  static std::vector<std::string> names;
  return names;
}

bool& own_cairo() {
  static bool chosen = false;
  return chosen;
}

}  // namespace

const std::vector<std::string>& own_render_variables() {
  return set_variables();
}

void apply_render_settings() {
  RenderEnvironment environment{variable("GSK_RENDERER"), variable("WEBKIT_DISABLE_DMABUF_RENDERER"),
                                variable("LIBGL_ALWAYS_SOFTWARE"), variable("GDK_DEBUG"),
                                usable_render_node()};
  for (const auto& [name, value] : render_settings(environment)) {
    ::setenv(name.c_str(), value.c_str(), 1);
    set_variables().push_back(name);
    if (name == "GSK_RENDERER") {
      keep_frame_memory();
      own_cairo() = true;
    }
  }
}

void apply_toolkit_render_settings() {
  if (!own_cairo()) return;
  if (GtkSettings* settings = gtk_settings_get_default(); settings != nullptr)
    g_object_set(settings, "gtk-overlay-scrolling", FALSE, nullptr);
  keep_frame_memory_of_display();
}

}  // namespace webshell::gtk
