#pragma once

#include <memory>

#include "webshell/backend/backend.hpp"

namespace webshell {

// The platform's backend: GTK 4 and WebKitGTK on Linux. Defined by the `webshell` library,
// the toolkit's side; the portable `webshell_core` has no backend of its own.
std::unique_ptr<Backend> platform_backend();

}  // namespace webshell
