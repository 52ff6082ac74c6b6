#pragma once

#include "webshell/app/app_handle.hpp"
#include "webshell/base/result.hpp"
#include "webshell/url/url.hpp"

namespace orvantis {

// Where the window controls sit over the hosted page, from the window's top-left corner.
inline constexpr double CONTROLS_INSET_X = 16;
inline constexpr double CONTROLS_INSET_Y = 18;

// The setup step, run once when the run loop is ready: the main window on `start_url`, its
// controls inset, the application menu. Stops at the first error.
webshell::Status setup_app(const webshell::AppHandle& app, const webshell::Url& start_url);

}  // namespace orvantis
