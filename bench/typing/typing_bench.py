#!/usr/bin/env python3
"""Typing into a focused <textarea>: the shell beside a bare engine window and a browser in
app mode, on one page, over interleaved rounds.

Each run starts the program, waits for the page's load event, sends one key at a time through
the X server's XTest extension until the page has the keyboard, types WARMUP keys, measures the
processor time of every process of the program and of the X server for IDLE seconds while the
text area is focused and its caret blinks, then types KEYS keys, INTERVAL seconds apart on
average (a fast typist), and reads again. The page notes, for each key, when its keydown
arrived and when the next animation frame began (wall clock, which this script shares), and
posts them all at the end (the engine's page clock steps by 1 ms, so its keydown figures
under a millisecond are at the clock's grain and may read a little below zero). Printed per
program: key -> keydown and key -> next frame (p50,
p95, p99 over the keys of all rounds), processor time per key of all its processes, of its
busiest ones and of the X server, processor time per second while idle, and PSS after typing;
then the ratios to the floor (the bare window with the cairo renderer and the engine's DMA-BUF
renderer off) and to chromium.

  typing_bench.py <shell> <floor>

Run it on an X display with a window manager (scripts/bench.sh runs it under the headless
session). LANE chooses where the programs run:
  x11 (the default)  on that X display; the X server's processor time is the column "X";
  wayland            as Wayland clients of a weston of this run (pixman renderer, the desktop
                     of the Wayland end-to-end tests), which runs in a window on the X display
                     with its X11 backend, so that it has a keyboard: the keys go to its window
                     and it hands them to the focused client. The programs run without DISPLAY
                     (chromium with --ozone-platform=wayland), and each must show its window on
                     weston. The column "weston+X" is weston's processor time (with its
                     helpers) and the X server's, which draws weston's window. A weston that
                     ends at once or is not up within 30 s ends the script, saying why.
ROUNDS (default 2), KEYS (300), WARMUP (20), INTERVAL (0.1 s), IDLE (5 s) tune it;
VARIANTS adds runs of the shell with other renderer settings, as
"name:VAR=value,VAR=value;name:...", for example
VARIANTS="gl:GSK_RENDERER=gl;ngl:GSK_RENDERER=ngl".
"""
import ctypes
import ctypes.util
import contextlib
import json
import os
import random
import re
import shutil
import signal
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
from processes import ancestor_named, cpu_seconds, end_run, members, pss_kib, role  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "2"))
KEYS = int(os.environ.get("KEYS", "300"))
WARMUP = int(os.environ.get("WARMUP", "20"))
INTERVAL = float(os.environ.get("INTERVAL", "0.1"))
IDLE = float(os.environ.get("IDLE", "5"))
TIMEOUT = 60
# How long a key is held, and how long after the last key its frame has surely been drawn.
HOLD = 0.03
DRAIN = 0.5
# The measured keys are letters and spaces; "z" ends a run: the page then posts its notes.
TYPED = "abcdefghijklmnopqrstuvwxy "
LAST = "z"
# Cleared for every program, so each runs with its own choice or the one given here.
RENDER_VARIABLES = ("GSK_RENDERER", "GDK_DEBUG", "WEBKIT_DISABLE_DMABUF_RENDERER",
                    "WEBKIT_DISABLE_COMPOSITING_MODE")
MARKER = "VELQ_TYPING_BENCH_RUN"
# weston's output: room for the programs' 1200 x 820 windows with their shadows, and its window
# with the window manager's frame inside the session's 1600 x 1000 screen.
WESTON_SIZE = (1400, 900)
# How long weston may take to put its desktop up.
WESTON_TIMEOUT = 30
PR_SET_PDEATHSIG = 1  # prctl's option, from <linux/prctl.h>


class Handler(PageHandler):
    events = {}
    notes = None
    loads = 0

    def page_for(self, path):
        return os.path.join(HERE, "page.html") if path == "/" else None

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path == "/keys":
            Handler.notes = json.loads(body)
        if self.path == "/loaded":
            Handler.loads += 1
        if self.path in Handler.events:
            Handler.events[self.path].set()
        self.send_response(204)
        self.end_headers()

    @classmethod
    def reset(cls):
        cls.events = {path: threading.Event() for path in ("/loaded", "/first", "/keys")}
        cls.notes = None
        cls.loads = 0


class Keyboard:
    """Presses keys through XTest, as a keyboard of the X server would."""

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtest = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("cannot open the X display (is DISPLAY set?)")
        self.codes = {}
        for char in TYPED + LAST:
            name = b"space" if char == " " else char.encode()
            self.codes[char] = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(name))

    def press(self, char):
        """Presses and releases `char`; returns the wall-clock time of the press in ms."""
        code = self.codes[char]
        self.xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        sent = time.time() * 1000
        self.x.XFlush(self.display)
        time.sleep(HOLD)
        self.xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x.XFlush(self.display)
        return sent

    def close(self):
        self.x.XCloseDisplay(self.display)


def cpu_by_process(pids):
    return {pid: (role(pid), cpu_seconds(pid)) for pid in pids}


def spent(before, after):
    """Processor seconds per role between two readings (a process new in the second counts
    from zero)."""
    roles = {}
    for pid, (name, seconds) in after.items():
        used = seconds - before.get(pid, (name, 0.0))[1]
        roles[name] = roles.get(name, 0.0) + used
    return roles


def wait(event, what, process, name, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while not Handler.events[event].wait(0.1):
        if process.poll() is not None:
            raise SystemExit(f"{name} ended with status {process.returncode} before {what}")
        if time.monotonic() > deadline:
            raise Unfinished(f"no {what} within {timeout} s")


class Reloaded(Exception):
    """The page was loaded again while it was typed into: its web process ended, and the program
    put the page back."""


class Unfinished(Exception):
    """The page did not answer in time."""


def quiet(command, **options):
    """What a helper command prints, within a bounded wait (nothing if it takes longer); what it
    says on its standard error is not wanted."""
    try:
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              timeout=10, check=False, **options).stdout
    except subprocess.TimeoutExpired:
        return ""


class X11Lane:
    """The programs on the X server of the session, whose window manager places and focuses them."""
    title = "on X11"
    display = "X"
    note = "X: the X server"
    # Variables the programs run without, and chromium's further flags.
    dropped = ()
    chromium_flags = []

    def __init__(self, xserver):
        self.xserver = xserver

    def variables(self, runtime_dir):
        """Variables a run gets to reach the display, with `runtime_dir` its XDG_RUNTIME_DIR."""
        return {}

    def cpu(self):
        return cpu_seconds(self.xserver)

    def focus(self, process):
        quiet(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid), "windowactivate"])

    def check(self, name, pids):
        pass

    def close(self):
        pass


class WaylandLane(X11Lane):
    """The programs as Wayland clients of a weston of their own, drawn in a window on the X server:
    weston's X11 backend gives it a seat with the X server's keyboard, which the headless one the
    end-to-end tests use has not."""
    title = "on Wayland (weston, X11 backend, pixman)"
    display = "weston+X"
    note = "weston+X: weston and its helpers, and the X server, which draws weston's window"
    dropped = ("DISPLAY",)
    chromium_flags = ["--ozone-platform=wayland"]

    def __init__(self, xserver):
        super().__init__(xserver)
        if shutil.which("weston") is None:
            raise SystemExit("weston is not installed (scripts/install-deps.sh installs it)")
        # mkdtemp makes the folder 0700, as a runtime folder must be.
        self.folder = tempfile.mkdtemp(prefix="velq-typing-weston-")
        self.socket = os.path.join(self.folder, "wayland-bench")
        marker = uuid.uuid4().hex
        self.tag = f"{MARKER}={marker}".encode()
        self.log_path = os.path.join(self.folder, "weston.log")
        config = os.path.join(HERE, "..", "..", "scripts", "weston.ini")
        # weston outlives the X server it draws on, spinning on the lost connection; so it is ended
        # when this script ends in any way, even one that runs no cleanup (Xlib's exit when the
        # X server goes): the kernel sends it SIGTERM then. (A function run before the exec is safe
        # only while the script has no threads: main starts the lane before the page's server.)
        libc = ctypes.CDLL(None, use_errno=True)
        with open(self.log_path, "wb") as log:
            # --debug lets weston-debug read the scene graph: which clients show a window.
            self.process = subprocess.Popen(
                ["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={WESTON_SIZE[0]}",
                 f"--height={WESTON_SIZE[1]}", "--debug", "--socket=wayland-bench",
                 f"--config={os.path.abspath(config)}"],
                env=dict(os.environ, XDG_RUNTIME_DIR=self.folder, **{MARKER: marker}),
                stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
                preexec_fn=lambda: libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM))
        try:
            self.window = self.wait_up()
            self.focus(None)  # its window has the keyboard from the start
        except BaseException:
            self.close()
            raise

    def said(self):
        with open(self.log_path, "rb") as f:
            return f.read()[-3000:].decode(errors="replace")

    def variables(self, runtime_dir):
        """The socket linked into the run's runtime folder, by its plain name: the engine's web
        process runs in a sandbox that gets only the socket it finds in XDG_RUNTIME_DIR under the
        name in WAYLAND_DISPLAY (with a full path there it cannot draw and the program ends)."""
        os.link(self.socket, os.path.join(runtime_dir, os.path.basename(self.socket)))
        return {"WAYLAND_DISPLAY": os.path.basename(self.socket), "GDK_BACKEND": "wayland"}

    def scene(self):
        return quiet(["weston-debug", "scene-graph"], env=dict(os.environ, WAYLAND_DISPLAY=self.socket))

    def wait_up(self):
        """weston's X window once its desktop shell has put the background on the output (the
        first window would otherwise be placed before there is a desktop)."""
        deadline = time.monotonic() + WESTON_TIMEOUT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise SystemExit(f"weston with its X11 backend (x11-backend.so) did not start: it ended "
                                 f"with status {self.process.returncode}; it said:\n{self.said()}")
            if os.path.exists(self.socket) and "background for output" in self.scene():
                window = quiet(["xdotool", "search", "--class", "^Weston Compositor$"]).split()
                if window:
                    return window[0]
            time.sleep(0.2)
        raise SystemExit(f"weston with its X11 backend did not come up within {WESTON_TIMEOUT} s; "
                         f"it said:\n{self.said()}")

    def cpu(self):
        return super().cpu() + sum(cpu_seconds(pid) for pid in members(self.process.pid, self.tag))

    def focus(self, process):
        """Gives weston's window the X server's keyboard; within weston the desktop shell has
        activated the newest window."""
        quiet(["xdotool", "windowactivate", self.window, "windowfocus", self.window])

    def check(self, name, pids):
        """The program shows its window on weston, as its client: what is timed is the Wayland
        path, not one that reached the X server some other way."""
        shown = {int(pid) for pid in re.findall(r"role xdg_toplevel, PID (\d+)", self.scene())}
        if not shown & pids:
            raise SystemExit(f"{name} shows no window on weston: it does not run on Wayland")

    def close(self):
        end_run(self.process, self.tag)
        shutil.rmtree(self.folder, ignore_errors=True)


LANES = {"x11": X11Lane, "wayland": WaylandLane}


class Program:
    def __init__(self, name, command, environment, state_dir):
        self.name, self.command, self.environment, self.state_dir = name, command, environment, state_dir
        self.runs = []

    def take_keyboard(self, keyboard, process, lane):
        """Presses a key until the page has seen one, activating the window after the first
        tries in case the window manager has not given it the focus."""
        for attempt in range(20):
            keyboard.press(TYPED[0])
            if Handler.events["/first"].wait(0.5):
                return
            if attempt >= 2:
                lane.focus(process)
        raise Unfinished("the page never got a key")

    def run(self, keyboard, lane, rng):
        """One run, and a second one if the first broke off (said on the output: a web process
        that ended, or keys that never reached the page, are no measure of typing)."""
        try:
            return self.run_once(keyboard, lane, rng)
        except (Reloaded, Unfinished) as error:
            print(f"{self.name}: {error}; run repeated", file=sys.stderr, flush=True)
            return self.run_once(keyboard, lane, rng)

    def run_once(self, keyboard, lane, rng):
        marker = uuid.uuid4().hex
        runtime_dir = tempfile.mkdtemp(prefix="velq-typing-run-")
        env = {k: v for k, v in os.environ.items() if k not in RENDER_VARIABLES + lane.dropped}
        env.update(lane.variables(runtime_dir))
        env.update({MARKER: marker, "XDG_RUNTIME_DIR": runtime_dir,
                    "XDG_CONFIG_HOME": os.path.join(self.state_dir, "config"),
                    "XDG_DATA_HOME": os.path.join(self.state_dir, "data"),
                    "XDG_CACHE_HOME": os.path.join(self.state_dir, "cache")})
        env.update(self.environment)
        Handler.reset()
        log_path = os.path.join(runtime_dir, "output.log")
        log = open(log_path, "wb")
        process = subprocess.Popen(self.command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        tag = f"{MARKER}={marker}".encode()
        try:
            wait("/loaded", "load event", process, self.name)
            self.take_keyboard(keyboard, process, lane)
            lane.check(self.name, members(process.pid, tag))
            for _ in range(WARMUP):
                keyboard.press(rng.choice(TYPED))
                time.sleep(INTERVAL)
            time.sleep(1)
            pids = members(process.pid, tag)
            idle_from, idle_x, idle_start = cpu_by_process(pids), lane.cpu(), time.monotonic()
            time.sleep(IDLE)
            idle_to, idle_x_to, idle_end = cpu_by_process(pids), lane.cpu(), time.monotonic()
            idle_seconds = idle_end - idle_start

            pids = members(process.pid, tag)
            typing_from, typing_x = cpu_by_process(pids), lane.cpu()
            sent = []
            for _ in range(KEYS):
                sent.append(keyboard.press(rng.choice(TYPED)))
                time.sleep(max(0.0, INTERVAL * rng.uniform(0.75, 1.25) - HOLD))
            time.sleep(DRAIN)
            typing_to, typing_x_to = cpu_by_process(members(process.pid, tag)), lane.cpu()
            keyboard.press(LAST)
            wait("/keys", "notes of the keys", process, self.name, 10)
            pss, count = pss_kib(members(process.pid, tag))
            if Handler.loads > 1:
                raise Reloaded("the page was loaded again while it was typed into")
        except (SystemExit, Reloaded, Unfinished):
            log.flush()
            with open(log_path, "rb") as f:
                sys.stderr.write(f"{self.name} said:\n" + f.read()[-1500:].decode(errors="replace"))
            raise
        finally:
            end_run(process, tag)
            log.close()
            shutil.rmtree(runtime_dir, ignore_errors=True)

        notes = Handler.notes
        # The notes end with the keys timed here; the key that ended the run is not among them
        # (its frame posts them), and before them come the warm-up keys and the tries.
        keydown, frame = notes["keydown"][-KEYS - 1:-1], notes["frame"][-KEYS - 1:-1]
        if len(keydown) != KEYS or None in frame:
            raise SystemExit(f"{self.name}: the page saw {len(notes['keydown'])} keys, fewer than were typed")
        idle = spent(idle_from, idle_to)
        typing = spent(typing_from, typing_to)
        return {
            "keydown": [k - s for k, s in zip(keydown, sent)],
            "frame": [f - s for f, s in zip(frame, sent)],
            "cpu_key": sum(typing.values()) * 1000 / KEYS,
            "roles_key": {name: seconds * 1000 / KEYS for name, seconds in typing.items()},
            "x_key": (typing_x_to - typing_x) * 1000 / KEYS,
            "idle": sum(idle.values()) * 1000 / idle_seconds,
            "roles_idle": {name: seconds * 1000 / idle_seconds for name, seconds in idle.items()},
            "x_idle": (idle_x_to - idle_x) * 1000 / idle_seconds,
            "pss": pss / 1024,
            "processes": count,
        }


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def summary(program):
    """The figures of one program: latency percentiles over the keys of every round, medians of
    the per-round figures."""
    figures = {}
    for key in ("keydown", "frame"):
        pooled = [value for run in program.runs for value in run[key]]
        for share in (50, 95, 99):
            figures[f"{key} p{share}"] = percentile(pooled, share / 100)
    for key in ("cpu_key", "x_key", "idle", "x_idle", "pss", "processes"):
        figures[key] = statistics.median(run[key] for run in program.runs)
    for key in ("roles_key", "roles_idle"):
        roles = {}
        for run in program.runs:
            for name, value in run[key].items():
                roles.setdefault(name, []).append(value)
        figures[key] = {name: statistics.median(values + [0.0] * (len(program.runs) - len(values)))
                        for name, values in roles.items()}
    return figures


# No ratio of the keydown's median: it is about one step of the engine's page clock (1 ms).
# "{display}" is the lane's display server column.
RATIOS = (("keydown p99", "keydown p99"), ("frame p50", "frame p50"), ("frame p99", "frame p99"),
          ("cpu/key", "cpu_key"), ("{display}/key", "x_key"), ("idle", "idle"), ("PSS", "pss"))
NAME = 36


def report(programs, floor, chromium, lane):
    figures = {p.name: summary(p) for p in programs}
    print(f"typing into a focused textarea {lane.title}, {ROUNDS} interleaved rounds of {KEYS} keys "
          f"{INTERVAL * 1000:.0f} ms apart on average")
    print("latency in ms from the XTest key press, over the keys of all rounds; "
          f"the rest medians of the rounds; {lane.note}")
    per_key, idle = f"{lane.display}/key", f"{lane.display} idle"
    # The display server's columns are as wide as their heading: "X" on X11, longer on Wayland.
    key_width, idle_width = max(8, len(per_key) + 2), max(8, len(idle) + 2)
    print(f"{'':{NAME}}{'keydown p50/p95/p99':22}{'next frame p50/p95/p99':25}{'CPU/key':>9}"
          f"{per_key:>{key_width}}{'idle ms/s':>11}{idle:>{idle_width}}{'PSS MiB':>9}")
    for p in programs:
        f = figures[p.name]
        latency = "".join(f"{'/'.join(f'{f[k + s]:.1f}' for s in (' p50', ' p95', ' p99')):{w}}"
                          for k, w in (("keydown", 22), ("frame", 25)))
        print(f"{p.name:{NAME}}{latency}{f['cpu_key']:8.1f} {f['x_key']:{key_width - 1}.1f} {f['idle']:10.1f} "
              f"{f['x_idle']:{idle_width - 1}.1f} {f['pss']:8.0f} ({f['processes']:.0f})")
    for key, title in (("roles_key", "processor time per key by process, ms"),
                       ("roles_idle", "processor time while idle by process, ms/s")):
        print(f"\n{title} (over 0.3):")
        for p in programs:
            busiest = sorted(figures[p.name][key].items(), key=lambda item: -item[1])
            shown = ", ".join(f"{name} {value:.1f}" for name, value in busiest if value > 0.3)
            print(f"  {p.name:{NAME - 2}}{shown}")
    for reference in (floor, chromium):
        print(f"\nratios to {reference.name}:")
        print(f"  {'':{NAME - 2}}" + "".join(f"{label.format(display=lane.display):>13}"
                                             for label, _ in RATIOS))
        for p in programs:
            if p is reference:
                continue
            cells = []
            for _, key in RATIOS:
                base = figures[reference.name][key]
                cells.append(f"{figures[p.name][key] / base:12.2f}x" if base > 0 else f"{'-':>13}")
            print(f"  {p.name:{NAME - 2}}" + "".join(cells))


def main():
    shell, floor, chromium = programs_of(sys.argv)
    lane_name = os.environ.get("LANE", "x11")
    if lane_name not in LANES:
        raise SystemExit(f"LANE must be one of {', '.join(LANES)}, not '{lane_name}'")
    xserver = ancestor_named("Xvfb") or ancestor_named("Xorg")
    if xserver is None:
        raise SystemExit("no X server of this session found (run it under scripts/headless-session.sh)")
    # Ended like any error, so that what was started (a program, weston) is ended too.
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, lambda number, frame: sys.exit(f"ended by signal {number}"))
    with contextlib.ExitStack() as started:
        lane = LANES[lane_name](xserver)  # before any thread: see WaylandLane
        started.callback(lane.close)
        server = serve(Handler, 0)
        started.callback(server.shutdown)
        url = f"http://127.0.0.1:{server.server_address[1]}/"
        state = tempfile.mkdtemp(prefix="velq-typing-")
        started.callback(shutil.rmtree, state, ignore_errors=True)
        keyboard = Keyboard()
        started.callback(keyboard.close)
        rng = random.Random(1)

        def place(name):
            path = os.path.join(state, name)
            os.makedirs(path, mode=0o700)
            return path

        floor_program = Program("floor, cairo no DMA-BUF", [floor, url], SOFTWARE_RENDERERS, place("floor"))
        shell_program = Program("shell", [shell], {"VELQ_DESKTOP_URL": url}, place("shell"))
        tried = [Program(f"shell, {name}", [shell], dict(settings, VELQ_DESKTOP_URL=url),
                         place(f"shell-{name}")) for name, settings in variants(os.environ.get("VARIANTS", ""))]
        profile = place("chromium")
        browser = Program("chromium --app", chromium_command(chromium, url, profile) + lane.chromium_flags,
                          {}, profile)
        programs = [floor_program, shell_program] + tried + [browser]
        for _ in range(ROUNDS):
            for p in programs:
                p.runs.append(p.run(keyboard, lane, rng))
        report(programs, floor_program, browser, lane)


if __name__ == "__main__":
    main()
