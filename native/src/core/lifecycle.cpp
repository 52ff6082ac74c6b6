#include "lifecycle.hpp"

#include <variant>

#include "window/main_window.hpp"

namespace orvantis {

void handle_window_event(const webshell::Window& window, const webshell::WindowEvent& event) {
  const auto* close = std::get_if<webshell::CloseRequested>(&event);
  if (close == nullptr) return;
  // The close is prevented whether or not the window could be hidden.
  (void)window.hide();
  close->prevent_close();
}

void handle_run_event(const webshell::AppHandle& app, const webshell::RunEvent& event) {
  // Whether a window is visible does not matter: the same steps bring it back either way.
  if (!std::holds_alternative<webshell::Reopen>(event)) return;
  std::optional<webshell::Window> main = app.get_window(MAIN_WINDOW_LABEL);
  if (!main) return;
  // Show first: focusing a hidden window does nothing.
  (void)main->show();
  (void)main->focus();
}

}  // namespace orvantis
