#pragma once

#include <string_view>

#include "webshell/app/app_handle.hpp"
#include "webshell/app/menu.hpp"

namespace orvantis {

// The one menu item of the shell's own, and the event it sends to the hosted page.
inline constexpr std::string_view SETTINGS_ITEM_ID = "settings";
inline constexpr std::string_view SETTINGS_EVENT = "menu://settings";

// Settings… tells the hosted page, which decides what to show; the main window must exist,
// but it is neither shown nor focused. Every other item is left to its standard action.
void handle_menu_event(const webshell::AppHandle& app, const webshell::MenuEvent& event);

}  // namespace orvantis
