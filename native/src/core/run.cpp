/*
 * Takes the shell from its start address to the running event loop. The address is resolved once
 * and used twice: it selects the kind of configuration and is handed to the setup step, so both
 * always agree. Configuration, backend and setup come in through the steps, while the facilities
 * and event handlers are fixed in assemble.
 */
#include "run.hpp"

#include <cstdio>
#include <cstdlib>

#include "config/packaged_assets.hpp"
#include "core/lifecycle.hpp"
#include "core/second_instance.hpp"
#include "webshell/facilities/deep_link.hpp"
#include "webshell/facilities/dialog.hpp"
#include "webshell/facilities/notification.hpp"
#include "webshell/facilities/opener.hpp"
#include "webshell/facilities/os_facts.hpp"
#include "webshell/facilities/single_instance.hpp"
#include "webshell/facilities/title_bar.hpp"
#include "window/menu_events.hpp"
#include "window/start_url.hpp"

namespace orvantis {

webshell::AppBuilder assemble(webshell::SetupStep setup) {
  webshell::AppBuilder builder;
  builder.facility(std::make_shared<webshell::Opener>())
      .facility(std::make_shared<webshell::Dialog>())
      .facility(std::make_shared<webshell::Notifications>())
      .facility(std::make_shared<webshell::OsFacts>())
      .facility(std::make_shared<webshell::DeepLink>())
      .facility(std::make_shared<webshell::TitleBar>())
      .facility(std::make_shared<webshell::SingleInstance>(handle_second_instance))
      .setup(std::move(setup))
      .on_menu_event(handle_menu_event)
      .on_window_event(handle_window_event);
  return builder;
}

void run(const StartupSteps& steps) {
  const webshell::Url start_url = resolve_start_url();
  // The lambda holds its own copies of the setup step and the address, so it depends on no local
  // or caller's object when build invokes it.
  webshell::AppBuilder builder = assemble(
      [setup = steps.setup, start_url](const webshell::AppHandle& app) { return setup(app, start_url); });

  webshell::AppContext context =
      build_configuration_on_worker(packaged_assets(), steps.configuration, run_kind_of(start_url));

  // The backend step has no default, so the caller must set it: calling an empty std::function
  // throws.
  webshell::Result<webshell::App> app = std::move(builder).build(std::move(context), steps.backend());
  if (!app.ok()) {
    std::fprintf(stderr, "error while building the Orvantis desktop app: %s\n", app.error().message.c_str());
    std::exit(1);
  }
  // Does not come back, which the noreturn promise of this function relies on.
  std::move(app).value().run(handle_run_event);
}

}  // namespace orvantis
