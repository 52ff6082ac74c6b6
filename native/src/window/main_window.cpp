#include "main_window.hpp"

namespace orvantis {

webshell::WindowOptions main_window_options(std::string start_url) {
  webshell::WindowOptions options;
  options.label = std::string(MAIN_WINDOW_LABEL);
  options.url = std::move(start_url);
  options.title = "Orvantis";
  options.inner_size = {1200, 820};
  options.min_inner_size = webshell::Size{820, 600};
  options.user_agent = std::string(USER_AGENT_BASE) + " " + std::string(USER_AGENT_SUFFIX);
  // The hosted app draws its own top bar; the window controls float over its corner.
  options.title_bar_style = webshell::TitleBarStyle::overlay;
  options.hidden_title = true;
  return options;
}

webshell::Result<webshell::Window> create_main_window(const webshell::AppHandle& app, std::string start_url) {
  return app.create_window(main_window_options(std::move(start_url)));
}

}  // namespace orvantis
