/*
 * Passes the wanted inset of a window's controls to its native window and returns the resulting
 * status.
 */
#include "webshell/facilities/title_bar.hpp"

#include "webshell/backend/backend.hpp"

namespace webshell {

Status TitleBar::init(const AppHandle& /*app*/) {
  return {};
}

Status TitleBar::inset_controls(const Window& window, double x, double y) const {
  return window.with_native([x, y](NativeWindow& native) { return native.inset_controls(x, y); });
}

}  // namespace webshell
