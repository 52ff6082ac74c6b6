#pragma once

#include "webshell/app/app_handle.hpp"
#include "webshell/app/menu.hpp"

namespace orvantis {

// The application menu: "Orvantis" (About, Settings…, Hide, Quit), "Edit" (Undo, Redo, Cut,
// Copy, Paste, Select All) and "Window" (Minimize, Close Window).
webshell::Result<webshell::Menu> app_menu();

// Builds the menu and installs it as the application menu; the first failure is returned.
webshell::Status build_app_menu(const webshell::AppHandle& app);

}  // namespace orvantis
