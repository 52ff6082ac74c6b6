#pragma once

#include <string>
#include <string_view>

#include "webshell/app/app_handle.hpp"
#include "webshell/app/window.hpp"

namespace orvantis {

// The label of the one window of the shell and of its web view.
inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";

// The user agent the hosted app recognises the desktop shell by: a fixed browser string and
// the shell's own token, the same on every system and for every version of the shell.
inline constexpr std::string_view USER_AGENT_BASE =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.4 Safari/605.1.15";
inline constexpr std::string_view USER_AGENT_SUFFIX = "Kivrano-Desktop/1.0";

// Everything the main window is made of, loading `start_url`.
webshell::WindowOptions main_window_options(std::string start_url);

// Creates the main window; fails with the shell's error (for example when it exists).
webshell::Result<webshell::Window> create_main_window(const webshell::AppHandle& app, std::string start_url);

}  // namespace orvantis
