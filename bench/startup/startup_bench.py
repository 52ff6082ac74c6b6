#!/usr/bin/env python3
"""Start-up of the shell beside a bare engine window and a browser in app mode, on one page.

For each program, after a warm-up run and over several interleaved rounds:
  load    time from exec to the page's load event (the page posts to this script's server),
  screen  time from exec until the page's colour covers the middle of the X screen,
  PSS     memory after load: the sum of Pss over every process the program started (the
          engine's web and network processes and their sandbox helpers included), with the
          number of processes.
The shell runs twice: as it starts by itself, and with the GPU renderers given in its
environment. Prints medians with min-max and the ratios to the best floor configuration and to
chromium.

  startup_bench.py <shell> <floor>

Run it on a 1600x1000 display (scripts/bench.sh runs it under the headless session). ROUNDS
sets the number of measured rounds (default 5), SETTLE the seconds between the page being
loaded and on the screen and the memory reading (default 1). VARIANTS adds runs of the shell
with other settings, as "name:VAR=value,VAR=value;name:..." (as in typing/typing_bench.py).
"""
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from bench_pages import (SOFTWARE_RENDERERS, PageHandler, chromium_command, programs_of,  # noqa: E402
                         serve, variants)
from processes import end_run, members, pss_kib  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "5"))
SETTLE = float(os.environ.get("SETTLE", "1"))
TIMEOUT = 60
POLL = 0.02
# The page's background, #d61f8c, and how far a renderer's rounding may stray from it.
COLOUR = (0xD6, 0x1F, 0x8C)
TOLERANCE = 6
# Every program opens a 1200x820 window on a 1600x1000 screen: wherever the window manager
# puts it, it covers this middle patch.
PATCH = (600, 400, 400, 200)
# The variables that choose the toolkit's renderer and the engine's compositing mode: cleared
# for every program, so each one runs with its own choice or the one given here.
RENDER_VARIABLES = ("GSK_RENDERER", "GDK_DEBUG", "WEBKIT_DISABLE_DMABUF_RENDERER",
                    "WEBKIT_DISABLE_COMPOSITING_MODE")
MARKER = "VELQ_STARTUP_BENCH_RUN"


class Handler(PageHandler):
    loaded_at = None
    loaded = threading.Event()

    def page_for(self, path):
        return os.path.join(HERE, "page.html") if path == "/" else None

    def do_POST(self):
        now = time.monotonic()
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if not Handler.loaded.is_set():
            Handler.loaded_at = now
            Handler.loaded.set()
        self.send_response(204)
        self.end_headers()


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Reads a patch of the root window in this process: no helper program per poll, so the
    watching costs the measured program next to nothing."""

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("cannot open the X display (is DISPLAY set?)")
        self.root = self.x.XDefaultRootWindow(self.display)

    def shows_page(self):
        """True when most sampled pixels of the middle patch have the page's colour."""
        left, top, width, height = PATCH
        image = self.x.XGetImage(self.display, self.root, left, top, width, height, 0xFFFFFFFF, 2)
        if not image:
            return False
        try:
            img = image.contents
            if img.bits_per_pixel != 32:
                raise SystemExit(f"expected a 24-bit screen, found {img.bits_per_pixel} bits per pixel")
            data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            hits = total = 0
            for row in range(0, height, 20):
                for col in range(0, width, 20):
                    at = row * img.bytes_per_line + col * 4
                    blue, green, red = data[at], data[at + 1], data[at + 2]
                    total += 1
                    hits += all(abs(a - b) <= TOLERANCE for a, b in zip((red, green, blue), COLOUR))
            return hits * 4 >= total * 3
        finally:
            self.x.XFree(img.data)
            self.x.XFree(image)

    def close(self):
        self.x.XCloseDisplay(self.display)


class Program:
    def __init__(self, name, command, environment, state_dir):
        self.name, self.command, self.environment, self.state_dir = name, command, environment, state_dir
        self.runs = []

    def run_once(self, screen):
        marker = f"{MARKER}={uuid.uuid4().hex}".encode()
        runtime_dir = tempfile.mkdtemp(prefix="velq-startup-run-")
        env = {k: v for k, v in os.environ.items() if k not in RENDER_VARIABLES}
        env.update({MARKER: marker.split(b"=", 1)[1].decode(), "XDG_RUNTIME_DIR": runtime_dir,
                    "XDG_CONFIG_HOME": os.path.join(self.state_dir, "config"),
                    "XDG_DATA_HOME": os.path.join(self.state_dir, "data"),
                    "XDG_CACHE_HOME": os.path.join(self.state_dir, "cache")})
        env.update(self.environment)
        Handler.loaded.clear()
        Handler.loaded_at = None
        start = time.monotonic()
        process = subprocess.Popen(self.command, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            on_screen = None
            while on_screen is None or not Handler.loaded.is_set():
                now = time.monotonic()
                if now - start > TIMEOUT:
                    raise SystemExit(f"{self.name}: no {'load event' if on_screen else 'page on the screen'}"
                                     f" within {TIMEOUT} s")
                if process.poll() is not None:
                    raise SystemExit(f"{self.name} ended with status {process.returncode} before the page showed")
                if on_screen is None and screen.shows_page():
                    on_screen = now
                time.sleep(POLL)
            time.sleep(SETTLE)
            pss, count = pss_kib(members(process.pid, marker))
        finally:
            end_run(process, marker)
            shutil.rmtree(runtime_dir, ignore_errors=True)
        return {"load": Handler.loaded_at - start, "screen": on_screen - start,
                "pss": pss / 1024, "processes": count}


def median(program, key):
    return statistics.median(r[key] for r in program.runs)


def report(programs, best_floor, chromium):
    def spread(program, key, unit):
        values = [r[key] for r in program.runs]
        if unit == "s":
            return f"{median(program, key):6.2f} s ({min(values):.2f}-{max(values):.2f})"
        return f"{median(program, key):6.0f} MiB ({min(values):.0f}-{max(values):.0f})"

    print(f"start-up on one page, {ROUNDS} interleaved rounds after a warm-up, medians (min-max)")
    print(f"{'':26}{'load event':24}{'on the screen':24}{'PSS after load':26}processes")
    for p in programs:
        counts = [r["processes"] for r in p.runs]
        print(f"{p.name:26}{spread(p, 'load', 's'):24}{spread(p, 'screen', 's'):24}{spread(p, 'pss', 'MiB'):26}"
              f"{median(p, 'processes'):.0f} ({min(counts)}-{max(counts)})")
    for reference, label in ((best_floor, f"best floor ({best_floor.name})"), (chromium, chromium.name)):
        print(f"\nratios to {label}, medians:")
        for p in programs:
            if p is reference:
                continue
            ratios = "   ".join(f"{key} {median(p, key) / median(reference, key):.2f}x"
                                for key in ("load", "screen", "pss"))
            print(f"  {p.name:26}{ratios}")


def main():
    shell, floor, chromium = programs_of(sys.argv)
    server = serve(Handler, 0)
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    state = tempfile.mkdtemp(prefix="velq-startup-")
    screen = Screen()
    try:
        def place(name):
            path = os.path.join(state, name)
            os.makedirs(path, mode=0o700)
            return path

        floors = [
            Program("floor, defaults", [floor, url], {}, place("floor-default")),
            Program("floor, cairo no DMA-BUF", [floor, url], SOFTWARE_RENDERERS, place("floor-cairo")),
        ]
        shell_program = Program("shell", [shell], {"VELQ_DESKTOP_URL": url}, place("shell"))
        # The shell with the renderers a machine with a GPU gets (a user's own setting wins over
        # the shell's choice): what that choice is worth here.
        shell_defaults = Program("shell, GPU renderers", [shell],
                                 {"VELQ_DESKTOP_URL": url, "GSK_RENDERER": "gl",
                                  "WEBKIT_DISABLE_DMABUF_RENDERER": "0"}, place("shell-defaults"))
        browser_profile = place("chromium")
        browser = Program("chromium --app", chromium_command(chromium, url, browser_profile), {},
                          browser_profile)
        tried = [Program(f"shell, {name}", [shell], dict(settings, VELQ_DESKTOP_URL=url),
                         place(f"shell-{name}")) for name, settings in variants(os.environ.get("VARIANTS", ""))]
        programs = floors + [shell_program, shell_defaults] + tried + [browser]
        for p in programs:
            p.run_once(screen)
        for _ in range(ROUNDS):
            for p in programs:
                p.runs.append(p.run_once(screen))
        best_floor = min(floors, key=lambda p: median(p, "screen"))
        report(programs, best_floor, browser)
    finally:
        screen.close()
        server.shutdown()
        shutil.rmtree(state, ignore_errors=True)


if __name__ == "__main__":
    main()
