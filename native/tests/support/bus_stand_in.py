"""What the stand-in desktop services of the end-to-end tests share: the log they write (one
JSON object per line, to the file named first on the command line), the interfaces they
serve (introspection data beside this file, <interface name>.xml) and owning their name on
the session bus, with "ready" as the first line once it is owned."""
import json
import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

log = open(sys.argv[1], "a", buffering=1)


def write(record):
    log.write(json.dumps(record) + "\n")


def interface_info(name):
    """The interface `name` as its introspection file describes it."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name + ".xml")) as f:
        return Gio.DBusNodeInfo.new_for_xml(f.read()).lookup_interface(name)


def serve(name, on_bus):
    """Owns `name` on the session bus, calls on_bus(bus) once connected (to register the
    service's objects), and serves until the name is lost, which ends the program."""
    Gio.bus_own_name(Gio.BusType.SESSION, name, Gio.BusNameOwnerFlags.NONE, lambda bus, _: on_bus(bus),
                     lambda bus, _: write({"ready": True}), lambda bus, _: sys.exit(1))
    GLib.MainLoop().run()
