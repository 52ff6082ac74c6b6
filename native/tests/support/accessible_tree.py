#!/usr/bin/python3
"""Prints the accessible tree of one running program, as a screen reader sees it.

Usage: accessible_tree.py PID

Reads the desktop's accessibility bus (AT-SPI) and prints one JSON object: the program's
accessible objects in depth-first order, each with its depth, role, name and states. Exits
with 2 when no application of that process is on the bus (yet). The program under test is
not trusted to keep its tree small or finite, so the walk stops at fixed bounds.
"""
import json
import sys

import pyatspi

MAX_DEPTH = 40
MAX_NODES = 5000


def states(accessible):
    return sorted(state.value_nick for state in accessible.getState().getStates())


def walk(accessible, depth, out):
    if len(out) >= MAX_NODES or depth > MAX_DEPTH:
        return
    out.append({
        "depth": depth,
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "states": states(accessible),
    })
    for index in range(min(accessible.childCount, MAX_NODES)):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is None or app.get_process_id() != pid:
            continue
        nodes = []
        walk(app, 0, nodes)
        json.dump({"application": app.name or "", "nodes": nodes}, sys.stdout)
        print()
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
