#pragma once

#include "config/configuration.hpp"
#include "webshell/app/config.hpp"

namespace orvantis {

using ConfigurationBuilder = webshell::AppContext (*)(webshell::Assets, RunKind);

// Builds the configuration for a run of kind `run` with `builder` on a worker thread with an
// 8 MiB stack and waits for it.
// Ends the process with status 101 when the build throws, and with status 1 and
// "unable to create thread with 8MiB stack" when the thread cannot be started.
webshell::AppContext build_configuration_on_worker(webshell::Assets assets, ConfigurationBuilder builder,
                                                   RunKind run);

}  // namespace orvantis
