#pragma once

#include "webshell/app/assets.hpp"

namespace orvantis {

// The built-in page, compressed at build time: the one file of the frontend folder.
webshell::Assets packaged_assets();

}  // namespace orvantis
