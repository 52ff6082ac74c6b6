#pragma once

#include <functional>
#include <string>

#include "webshell/result.hpp"

// Desktop services the facilities use. Declared here without toolkit types; the platform
// backend implements them (src/gtk/desktop_*.cpp). Each answers on the main thread.
namespace webshell::platform {

// Opens `uri` with the desktop's default handler for its scheme.
void open_with_default_handler(const std::string& uri, std::function<void(Status)> done);

// Shows a notification through the desktop's notification service.
struct Notification {
  std::string app_name;
  std::string title;
  std::string body;
  std::string icon;  // an icon name or file; empty for the application's own
};
void show_notification(const Notification& notification, std::function<void(Status)> done);

// A modal message box over the application's active window; `done` runs when it closes.
void show_message(const std::string& title, const std::string& message, std::function<void()> done);

// A modal question with OK and Cancel; `done` gets true for OK.
void ask_confirmation(const std::string& title, const std::string& message, std::function<void(bool)> done);

}  // namespace webshell::platform
