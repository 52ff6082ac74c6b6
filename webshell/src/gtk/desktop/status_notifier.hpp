#pragma once

#include <functional>
#include <string>

#include "webshell/app/status_item.hpp"

namespace webshell::gtk {

// Puts a tray icon into the desktop's status area: an item on its own connection to the
// session bus under the well-known interface status areas read (org.kde.StatusNotifierItem
// at /StatusNotifierItem, its menu at /MenuBar), registered with the status area's watcher.
// `ready` runs on the main thread with the item, or with why there is none. Menu clicks go
// to `activate` with the item chosen.
void create_status_notifier(const StatusItemState& state, std::string app_name, StatusItemClicked clicked,
                            std::function<void(const MenuItem&)> activate, StatusItemReady ready);

}  // namespace webshell::gtk
