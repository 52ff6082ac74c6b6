/*
 * Parses the built-in XML descriptions into GDBus interface records, each on the first call of its
 * getter; later calls return the same pointer, even when it is null.
 */
#include "gtk/desktop/bus_interfaces.hpp"

#include <cstddef>
#include <string>

#include "dbus/dbusmenu_xml.hpp"
#include "dbus/status_notifier_item_xml.hpp"
#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

GDBusInterfaceInfo* only_interface(const unsigned char* xml, std::size_t size) {
  // The parser wants a terminated string, so the sized bytes are copied into one.
  const std::string text(reinterpret_cast<const char*>(xml), size);
  OwnedError error;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(text.c_str(), error.out());
  if (node == nullptr) {
    g_critical("a built-in bus interface description does not read: %s", error.message().c_str());
    return nullptr;
  }
  // The interface belongs to the node, whose reference is therefore never dropped.
  return node->interfaces != nullptr ? node->interfaces[0] : nullptr;
}

}  // namespace

GDBusInterfaceInfo* status_item_interface() {
  static GDBusInterfaceInfo* info =
      only_interface(detail::dbus::status_notifier_item, detail::dbus::status_notifier_item_size);
  return info;
}

GDBusInterfaceInfo* menu_interface() {
  static GDBusInterfaceInfo* info = only_interface(detail::dbus::dbusmenu, detail::dbus::dbusmenu_size);
  return info;
}

}  // namespace webshell::gtk
