#include "second_instance.hpp"

#include "window/main_window.hpp"

namespace orvantis {

void handle_second_instance(const webshell::AppHandle& app, const std::vector<std::string>& /*args*/,
                            const std::string& /*cwd*/) {
  std::optional<webshell::Window> main = app.get_window(MAIN_WINDOW_LABEL);
  if (!main) return;
  // Focus only: a hidden or minimised window stays so. Bringing a closed window back is the
  // reopen event's work, which follows a launch without a link.
  (void)main->focus();
}

}  // namespace orvantis
