#pragma once

#include "webshell/app/facility.hpp"
#include "webshell/app/window.hpp"

namespace webshell {

// Places the window controls (close, minimise, maximise) of windows whose title bar is an
// overlay.
class TitleBar final : public Facility {
 public:
  std::string_view name() const override { return "title-bar"; }
  Status init(const AppHandle& app) override;

  // Moves the controls to (x, y) logical pixels from the window's top-left corner, where
  // they stay while the window is resized. Fails for a window with the toolkit's own title
  // bar. Like every window operation, from another thread it is handed to the main thread.
  Status inset_controls(const Window& window, double x, double y) const;
};

}  // namespace webshell
