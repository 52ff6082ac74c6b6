#include "setup_app.hpp"

#include "app_menu.hpp"
#include "main_window.hpp"
#include "start_url.hpp"
#include "webshell/title_bar.hpp"

namespace orvantis {

webshell::Status setup_app(const webshell::AppHandle& app) {
  webshell::Result<webshell::Window> window = create_main_window(app, resolve_start_url());
  if (!window.ok()) return window.error();

  // Controls left where the shell put them are a cosmetic loss, not a reason to stop.
  if (auto title_bar = app.facility<webshell::TitleBar>())
    (void)title_bar->inset_controls(window.value(), CONTROLS_INSET_X, CONTROLS_INSET_Y);

  return build_app_menu(app);
}

}  // namespace orvantis
