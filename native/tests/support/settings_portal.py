#!/usr/bin/python3
"""A settings portal for the end-to-end tests: owns org.freedesktop.portal.Desktop on the
session bus and serves org.freedesktop.portal.Settings with one setting,
org.freedesktop.appearance color-scheme (0 no preference, 1 dark, 2 light). Version 1 has
only Read, whose answer is the value wrapped in one variant more (as portals of that age
send it); version 2 adds ReadOne. Every read is written to the log as one JSON line.

The test changes the setting through the extra interface com.velq.tests.Appearance:
Set(u) stores the new value and signals SettingChanged, as the portal does when the user
switches. "ready" is the first line of the log, once the name is owned.

Usage: settings_portal.py <log file> <color-scheme> <version>
A color-scheme that is not a number is answered as that text, as a faulty portal might.
"""
import sys

from bus_stand_in import serve, write
from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"
READ_ONE = """
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>"""
XML = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>%s
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/><arg type="s" name="key"/><arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="com.velq.tests.Appearance">
    <method name="Set"><arg type="u" name="value" direction="in"/></method>
  </interface>
</node>"""

scheme = [int(sys.argv[2]) if sys.argv[2].isdigit() else sys.argv[2]]
version = int(sys.argv[3])


def value():
    return GLib.Variant("u", scheme[0]) if isinstance(scheme[0], int) else GLib.Variant("s", scheme[0])


def not_found(invocation):
    invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")


def on_call(bus, sender, path, interface, method, params, invocation):
    if interface == "com.velq.tests.Appearance":
        scheme[0] = params.unpack()[0]
        invocation.return_value(None)
        bus.emit_signal(None, PATH, SETTINGS, "SettingChanged",
                        GLib.Variant("(ssv)", (NAMESPACE, KEY, value())))
        write({"set": scheme[0]})
        return
    namespace, key = params.unpack()
    write({"read": method, "namespace": namespace, "key": key})
    if (namespace, key) != (NAMESPACE, KEY):
        not_found(invocation)
    elif method == "Read":
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value()),)))
    else:
        invocation.return_value(GLib.Variant("(v)", (value(),)))


def on_get_property(bus, sender, path, interface, name):
    return GLib.Variant("u", version)


def on_bus(bus):
    info = Gio.DBusNodeInfo.new_for_xml(XML % (READ_ONE if version >= 2 else ""))
    bus.register_object(PATH, info.interfaces[0], on_call, on_get_property, None)
    bus.register_object(PATH, info.interfaces[1], on_call, None, None)


serve(NAME, on_bus)
