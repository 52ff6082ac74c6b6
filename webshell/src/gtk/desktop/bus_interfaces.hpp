#pragma once

#include <gio/gio.h>

namespace webshell::gtk {

// The bus interfaces the tray icon serves, read once from their descriptions in
// webshell/dbus/ and kept for the life of the process, since registrations refer to them.
// Nothing when a description does not read, which a registration then reports.
GDBusInterfaceInfo* status_item_interface();  // org.kde.StatusNotifierItem
GDBusInterfaceInfo* menu_interface();         // com.canonical.dbusmenu

}  // namespace webshell::gtk
