#!/usr/bin/python3
"""A status area for the end-to-end tests: owns org.kde.StatusNotifierWatcher on the session
bus, and for every item that registers writes a "registering" line with its name at once, then
one "registered" line with the properties it shows (an item that leaves the bus before it is
read gives an "error" line instead), clicks it once with Activate(7, 9), and writes a line for
each status change it signals and one when the item leaves the bus. "ready" is the first line,
once the name is owned; anything that goes wrong is an "error" line.

Usage: status_watcher.py <log file>
"""
from bus_stand_in import interface_info, serve, write
from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"

items = {}


def read_item(bus, service):
    proxy = Gio.DBusProxy.new_sync(bus, Gio.DBusProxyFlags.DO_NOT_LOAD_PROPERTIES, None, service,
                                   "/StatusNotifierItem", ITEM, None)
    props = {}
    for name in ("Id", "Title", "Status", "ToolTip", "IconPixmap", "ItemIsMenu", "Menu"):
        reply = bus.call_sync(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                              GLib.Variant("(ss)", (ITEM, name)), GLib.VariantType("(v)"),
                              Gio.DBusCallFlags.NONE, 5000, None)
        value = reply.unpack()[0]
        if name == "IconPixmap":
            value = [[w, h, list(pixels)] for (w, h, pixels) in value]
        elif name == "ToolTip":
            value = [value[0], [[w, h, list(p)] for (w, h, p) in value[1]], value[2], value[3]]
        props[name] = value
    menu = bus.call_sync(service, props["Menu"], "com.canonical.dbusmenu", "GetLayout",
                         GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
    labels = [child[1].get("label") for child in menu.unpack()[1][2]]
    write({"registered": service, "props": props, "menu": labels})
    proxy.call_sync("Activate", GLib.Variant("(ii)", (7, 9)), Gio.DBusCallFlags.NONE, 5000, None)


def read_item_once(bus, service):
    try:
        read_item(bus, service)
    except GLib.Error as error:
        write({"error": error.message})
    return False


def on_status(bus, sender, path, interface, signal, params):
    write({"status": params.unpack()[0]})


def on_call(bus, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        service = params.unpack()[0]
        if service.startswith("/"):
            service = sender
        invocation.return_value(None)
        write({"registering": service})
        items[service] = bus.signal_subscribe(
            "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
            service, Gio.DBusSignalFlags.NONE, on_owner_changed)
        GLib.idle_add(read_item_once, bus, service)
    else:
        invocation.return_value(None)


def on_owner_changed(bus, sender, path, interface, signal, params):
    name, old, new = params.unpack()
    if name in items and new == "":
        bus.signal_unsubscribe(items.pop(name))
        write({"gone": name})


def on_get_property(bus, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", list(items))
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def on_bus(bus):
    bus.register_object("/StatusNotifierWatcher", interface_info(WATCHER), on_call, on_get_property, None)
    bus.signal_subscribe(None, ITEM, "NewStatus", "/StatusNotifierItem", None, Gio.DBusSignalFlags.NONE, on_status)


serve(WATCHER, on_bus)
