#pragma once

#include <webkit/webkit.h>

#include "webshell/app/config.hpp"

namespace webshell::gtk {

// Serves the application's assets at the local origin for every web view of `context`, with
// the headers its configuration gives them. `app` must outlive the context.
void register_local_scheme(WebKitWebContext* context, const AppContext& app);

}  // namespace webshell::gtk
