#!/usr/bin/python3
"""A window to drag addresses from, titled "drag source", the way other programs offer them.

Usage: drag_source.py files|uris|text ADDRESS...

"files" offers the addresses as a list of files, as GTK 4 file managers do; "uris" offers
them only as text/uri-list, as older X11 programs do; "text" offers the first as plain text,
as an editor does. Runs until it is ended.
"""
import sys

import gi

gi.require_version("Gtk", "4.0")
gi.require_version("Gdk", "4.0")
from gi.repository import Gdk, Gio, GLib, GObject, Gtk  # noqa: E402


def content(kind, addresses):
    if kind == "files":
        files = Gdk.FileList.new_from_list([Gio.File.new_for_uri(a) for a in addresses])
        return Gdk.ContentProvider.new_for_value(GObject.Value(Gdk.FileList, files))
    if kind == "text":
        return Gdk.ContentProvider.new_for_value(addresses[0])
    text = "".join(a + "\r\n" for a in addresses).encode()
    return Gdk.ContentProvider.new_for_bytes("text/uri-list", GLib.Bytes.new(text))


def main():
    kind, addresses = sys.argv[1], sys.argv[2:]
    Gtk.init()
    window = Gtk.Window(title="drag source")
    window.set_default_size(300, 300)
    label = Gtk.Label(label="drag me")
    source = Gtk.DragSource(actions=Gdk.DragAction.COPY | Gdk.DragAction.LINK)
    source.connect("prepare", lambda *_: content(kind, addresses))
    label.add_controller(source)
    window.set_child(label)
    loop = GLib.MainLoop()
    window.connect("close-request", lambda *_: loop.quit() or False)
    window.present()
    loop.run()


if __name__ == "__main__":
    main()
