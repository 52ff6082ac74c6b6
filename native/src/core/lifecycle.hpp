#pragma once

#include "webshell/app/app_handle.hpp"
#include "webshell/app/run_event.hpp"
#include "webshell/app/window.hpp"

namespace orvantis {

// Closing a window hides it: the application and the page in it keep running.
void handle_window_event(const webshell::Window& window, const webshell::WindowEvent& event);

// Reopening the application brings the main window back, in front and focused.
void handle_run_event(const webshell::AppHandle& app, const webshell::RunEvent& event);

}  // namespace orvantis
