#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webshell/app/image.hpp"
#include "webshell/app/menu.hpp"
#include "webshell/base/result.hpp"

namespace webshell {

// What an icon in the desktop's status area (the tray) shows.
struct StatusItemState {
  std::string id;
  std::string title;
  std::string tooltip;
  std::optional<Image> icon;
  bool visible = true;
  // Whether a primary click opens the menu rather than reaching the application.
  bool menu_on_left_click = true;
  std::vector<MenuItem> menu;  // empty: no menu
};

// A click on the icon itself, at screen coordinates the status area reports.
struct StatusItemClick {
  enum class Kind { activate, secondary_activate, context_menu };
  Kind kind = Kind::activate;
  int x = 0;
  int y = 0;
};

// One icon shown in the status area, gone when destroyed. Main thread only.
class StatusItem {
 public:
  virtual ~StatusItem() = default;
  // Shows `state` in place of what was shown.
  virtual void update(const StatusItemState& state) = 0;
};

using StatusItemClicked = std::function<void(const StatusItemClick&)>;
// The icon once the status area took it, or why it could not be shown.
using StatusItemReady = std::function<void(Result<std::unique_ptr<StatusItem>>)>;

// The text of a click kind as pages read it: "Activate", "SecondaryActivate", "ContextMenu".
const char* click_kind_name(StatusItemClick::Kind kind);

// Icon pixels as the status area protocol carries them: 32-bit ARGB per pixel, most
// significant byte first, rows from the top.
std::vector<std::uint8_t> argb32_big_endian(const Image& image);

}  // namespace webshell
