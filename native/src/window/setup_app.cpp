#include "setup_app.hpp"

#include <memory>

#include "app_menu.hpp"
#include "main_window.hpp"
#include "signin/sessions.hpp"
#include "webshell/facilities/title_bar.hpp"

namespace orvantis {

webshell::Status setup_app(const webshell::AppHandle& app, const webshell::Url& start_url) {
  webshell::Result<webshell::Window> window = create_main_window(app, start_url.href());
  if (!window.ok()) return window.error();

  // Controls left where the shell put them are a cosmetic loss, not a reason to stop.
  if (auto title_bar = app.facility<webshell::TitleBar>())
    (void)title_bar->inset_controls(window.value(), CONTROLS_INSET_X, CONTROLS_INSET_Y);

  if (webshell::Status menu = build_app_menu(app); !menu.ok()) return menu;

  // Sign-in requests from the page, whichever target they were sent to. The subscription
  // keeps its own handle and the sessions for the life of the application; each session
  // gets a copy of the handle. When the application ends it lets go of its listeners, and
  // with them the sessions, whose threads are stopped and joined then.
  auto sessions = std::make_shared<signin::SignInSessions>();
  app.listen("desktop-auth-start", [app, sessions](const nlohmann::json& payload) {
    sessions->on_desktop_auth_start(std::make_shared<webshell::AppHandle>(app), payload.dump());
  });
  return {};
}

}  // namespace orvantis
