#pragma once

#include <functional>
#include <memory>

#include "config/configuration.hpp"
#include "core/config_worker.hpp"
#include "webshell/app/app.hpp"
#include "window/setup_app.hpp"

namespace orvantis {

// The setup step with the start address that run() read.
using StartSetup =
    std::function<webshell::Status(const webshell::AppHandle&, const webshell::Url& start_url)>;

// The steps of start-up that can fail; the real ones unless a test puts its own in. The
// backend is the program's choice (main() takes the platform's own), so that everything else
// here builds without the toolkit.
struct StartupSteps {
  ConfigurationBuilder configuration = build_configuration;
  StartSetup setup = setup_app;
  std::function<std::unique_ptr<webshell::Backend>()> backend;
};

// The shell as the program assembles it: the facilities in their order, the setup step and
// the menu and window handlers.
webshell::AppBuilder assemble(webshell::SetupStep setup);

// Reads the start address (the one look at the environment), assembles the shell, builds the
// configuration for the kind of run that address makes on its worker thread, builds the
// application and runs it until the user quits; the process ends with the run loop's exit
// code. Start-up failures end it with a message on standard error and a non-zero status.
[[noreturn]] void run(const StartupSteps& steps);

}  // namespace orvantis
