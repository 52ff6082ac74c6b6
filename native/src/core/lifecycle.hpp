#pragma once

#include "webshell/app_handle.hpp"
#include "webshell/run_event.hpp"
#include "webshell/window.hpp"

namespace orvantis {

// Closing a window hides it: the application and the page in it keep running.
void handle_window_event(const webshell::Window& window, const webshell::WindowEvent& event);

// Reopening the application brings the main window back, in front and focused.
void handle_run_event(const webshell::AppHandle& app, const webshell::RunEvent& event);

}  // namespace orvantis
