#!/usr/bin/python3
"""A desktop notification service for the end-to-end tests: owns org.freedesktop.Notifications
on the session bus and writes one JSON line per call to the log (a picture handed over as
"image-data" as its width, height, row length, alpha, bits, channels and bytes). Each notification it is
asked to show gets an id from 41 up and is clicked at once ("default" action); before the
click, a notification of some other program (id 4242) is reported dismissed. Closing one
by a call reports it closed. "ready" is the first line, once the name is owned.

Usage: notification_service.py <log file>
"""
from bus_stand_in import interface_info, serve, write
from gi.repository import Gio, GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"

next_id = [41]


def emit(bus, signal, signature, values):
    bus.emit_signal(None, PATH, NAME, signal, GLib.Variant(signature, values))


def on_call(bus, sender, path, interface, method, params, invocation):
    if method == "Notify":
        app, _, icon, summary, body, actions, hints, _ = params.unpack()
        nid = next_id[0]
        next_id[0] += 1
        invocation.return_value(GLib.Variant("(u)", (nid,)))
        record = {"id": nid, "app": app, "icon": icon, "summary": summary, "body": body,
                  "actions": list(actions), "hints": sorted(hints.keys())}
        if "image-data" in hints:
            width, height, stride, alpha, bits, channels, pixels = hints["image-data"]
            record["image"] = [width, height, stride, alpha, bits, channels, list(pixels)]
        write({"notify": record})
        emit(bus, "NotificationClosed", "(uu)", (4242, 2))
        emit(bus, "ActionInvoked", "(us)", (nid, "default"))
    elif method == "CloseNotification":
        nid = params.unpack()[0]
        invocation.return_value(None)
        write({"close": nid})
        emit(bus, "NotificationClosed", "(uu)", (nid, 3))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    else:
        invocation.return_value(GLib.Variant("(ssss)", ("tests", "velq", "1", "1.2")))


def on_bus(bus):
    bus.register_object(PATH, interface_info(NAME), on_call, None, None)


serve(NAME, on_bus)
