#pragma once

#include "webshell/config.hpp"

namespace orvantis {

using ConfigurationBuilder = webshell::AppContext (*)(webshell::Assets);

// Builds the configuration with `builder` on a worker thread with an 8 MiB stack and waits for it.
// Ends the process with status 101 when the build throws, and with status 1 and
// "unable to create thread with 8MiB stack" when the thread cannot be started.
webshell::AppContext build_configuration_on_worker(webshell::Assets assets, ConfigurationBuilder builder);

}  // namespace orvantis
