#pragma once

#include <webkit/webkit.h>

#include "webshell/app/assets.hpp"

namespace webshell::gtk {

// Serves `assets` at the local origin for every web view of `context`. The table must
// outlive the context.
void register_local_scheme(WebKitWebContext* context, const Assets& assets);

}  // namespace webshell::gtk
