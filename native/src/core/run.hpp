#pragma once

#include <functional>
#include <memory>

#include "config/configuration.hpp"
#include "core/config_worker.hpp"
#include "webshell/app.hpp"
#include "window/setup_app.hpp"

namespace orvantis {

// The steps of start-up that can fail; the real ones unless a test puts its own in.
struct StartupSteps {
  ConfigurationBuilder configuration = build_configuration;
  webshell::SetupStep setup = setup_app;
  std::function<std::unique_ptr<webshell::Backend>()> backend = webshell::platform_backend;
};

// The shell as the program assembles it: the facilities in their order, the setup step and
// the menu and window handlers.
webshell::AppBuilder assemble(webshell::SetupStep setup);

// Assembles the shell, builds the configuration on its worker thread, builds the
// application and runs it until the user quits; the process ends with the run loop's exit
// code. Start-up failures end it with a message on standard error and a non-zero status.
[[noreturn]] void run(const StartupSteps& steps = {});

}  // namespace orvantis
