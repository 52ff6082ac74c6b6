#pragma once

#include <optional>
#include <string>
#include <vector>

#include "webshell/app/window.hpp"

namespace webshell {

// A point on the desktop, in logical pixels from the top-left corner of the screen space.
struct Position {
  int x = 0;
  int y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

struct Rect {
  Position position;
  Size size;
  friend bool operator==(const Rect&, const Rect&) = default;
  bool contains(Position p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.width &&
           p.y < position.y + size.height;
  }
};

enum class Theme { light, dark };

// What the page may ask about a window, read in one go on the main thread.
struct WindowState {
  std::string title;
  bool visible = false;
  bool focused = false;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool resizable = true;
  bool decorated = true;
  bool closable = true;
  bool enabled = true;  // takes input
  bool always_on_top = false;
  // Where the window is on the desktop. None where the display server does not tell
  // clients (Wayland), rather than a made-up corner.
  std::optional<Position> outer_position;
  Size outer_size;  // the whole window, title bar included
  std::optional<Position> inner_position;
  Size inner_size;            // the web view's area
  double scale_factor = 1.0;  // device pixels per logical pixel
  Theme theme = Theme::light;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// One screen attached to the desktop.
struct Monitor {
  std::string name;
  Rect bounds;  // logical pixels
  double scale_factor = 1.0;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The screens and which of them matter to one window.
struct MonitorLayout {
  std::vector<Monitor> monitors;       // every screen, in the display's order
  std::optional<std::size_t> primary;  // index into monitors
  std::optional<std::size_t> current;  // the one showing most of the window
  std::optional<Position> cursor;      // the pointer on the desktop, where the display tells
};

}  // namespace webshell
