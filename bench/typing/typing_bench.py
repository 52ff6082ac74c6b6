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
session). ROUNDS (default 2), KEYS (300), WARMUP (20), INTERVAL (0.1 s), IDLE (5 s) tune it;
VARIANTS adds runs of the shell with other renderer settings, as
"name:VAR=value,VAR=value;name:...", for example
VARIANTS="gl:GSK_RENDERER=gl;ngl:GSK_RENDERER=ngl".
"""
import ctypes
import ctypes.util
import json
import os
import random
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
from bench_pages import SOFTWARE_RENDERERS, PageHandler, chromium_command, serve, variants  # noqa: E402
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


class Program:
    def __init__(self, name, command, environment, state_dir):
        self.name, self.command, self.environment, self.state_dir = name, command, environment, state_dir
        self.runs = []

    def take_keyboard(self, keyboard, process):
        """Presses a key until the page has seen one, activating the window after the first
        tries in case the window manager has not given it the focus."""
        for attempt in range(20):
            keyboard.press(TYPED[0])
            if Handler.events["/first"].wait(0.5):
                return
            if attempt >= 2:
                subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                                "windowactivate"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               check=False)
        raise Unfinished("the page never got a key")

    def run(self, keyboard, xserver, rng):
        """One run, and a second one if the first broke off (said on the output: a web process
        that ended, or keys that never reached the page, are no measure of typing)."""
        try:
            return self.run_once(keyboard, xserver, rng)
        except (Reloaded, Unfinished) as error:
            print(f"{self.name}: {error}; run repeated", file=sys.stderr, flush=True)
            return self.run_once(keyboard, xserver, rng)

    def run_once(self, keyboard, xserver, rng):
        marker = uuid.uuid4().hex
        runtime_dir = tempfile.mkdtemp(prefix="velq-typing-run-")
        env = {k: v for k, v in os.environ.items() if k not in RENDER_VARIABLES}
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
            self.take_keyboard(keyboard, process)
            for _ in range(WARMUP):
                keyboard.press(rng.choice(TYPED))
                time.sleep(INTERVAL)
            time.sleep(1)
            pids = members(process.pid, tag)
            idle_from, idle_x, idle_start = cpu_by_process(pids), cpu_seconds(xserver), time.monotonic()
            time.sleep(IDLE)
            idle_to, idle_x_to, idle_end = cpu_by_process(pids), cpu_seconds(xserver), time.monotonic()
            idle_seconds = idle_end - idle_start

            pids = members(process.pid, tag)
            typing_from, typing_x = cpu_by_process(pids), cpu_seconds(xserver)
            sent = []
            for _ in range(KEYS):
                sent.append(keyboard.press(rng.choice(TYPED)))
                time.sleep(max(0.0, INTERVAL * rng.uniform(0.75, 1.25) - HOLD))
            time.sleep(DRAIN)
            typing_to, typing_x_to = cpu_by_process(members(process.pid, tag)), cpu_seconds(xserver)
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
RATIOS = (("keydown p99", "keydown p99"), ("frame p50", "frame p50"), ("frame p99", "frame p99"),
          ("cpu/key", "cpu_key"), ("X/key", "x_key"), ("idle", "idle"), ("PSS", "pss"))
NAME = 36


def report(programs, floor, chromium):
    figures = {p.name: summary(p) for p in programs}
    print(f"typing into a focused textarea, {ROUNDS} interleaved rounds of {KEYS} keys "
          f"{INTERVAL * 1000:.0f} ms apart on average")
    print("latency in ms from the XTest key press, over the keys of all rounds; "
          "the rest medians of the rounds")
    print(f"{'':{NAME}}{'keydown p50/p95/p99':22}{'next frame p50/p95/p99':25}{'CPU/key':>9}{'X/key':>8}"
          f"{'idle ms/s':>11}{'X idle':>8}{'PSS MiB':>9}")
    for p in programs:
        f = figures[p.name]
        latency = "".join(f"{'/'.join(f'{f[k + s]:.1f}' for s in (' p50', ' p95', ' p99')):{w}}"
                          for k, w in (("keydown", 22), ("frame", 25)))
        print(f"{p.name:{NAME}}{latency}{f['cpu_key']:8.1f} {f['x_key']:7.1f} {f['idle']:10.1f} "
              f"{f['x_idle']:7.1f} {f['pss']:8.0f} ({f['processes']:.0f})")
    for key, title in (("roles_key", "processor time per key by process, ms"),
                       ("roles_idle", "processor time while idle by process, ms/s")):
        print(f"\n{title} (over 0.3):")
        for p in programs:
            busiest = sorted(figures[p.name][key].items(), key=lambda item: -item[1])
            shown = ", ".join(f"{name} {value:.1f}" for name, value in busiest if value > 0.3)
            print(f"  {p.name:{NAME - 2}}{shown}")
    for reference in (floor, chromium):
        print(f"\nratios to {reference.name}:")
        print(f"  {'':{NAME - 2}}" + "".join(f"{label:>13}" for label, _ in RATIOS))
        for p in programs:
            if p is reference:
                continue
            cells = []
            for _, key in RATIOS:
                base = figures[reference.name][key]
                cells.append(f"{figures[p.name][key] / base:12.2f}x" if base > 0 else f"{'-':>13}")
            print(f"  {p.name:{NAME - 2}}" + "".join(cells))


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: typing_bench.py <shell> <floor>")
    shell, floor = (os.path.abspath(a) for a in sys.argv[1:])
    chromium = shutil.which("chromium")
    if chromium is None:
        raise SystemExit("chromium is not installed (scripts/bench.sh installs it)")
    xserver = ancestor_named("Xvfb") or ancestor_named("Xorg")
    if xserver is None:
        raise SystemExit("no X server of this session found (run it under scripts/headless-session.sh)")
    server = serve(Handler, 0)
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    state = tempfile.mkdtemp(prefix="velq-typing-")
    keyboard = Keyboard()
    rng = random.Random(1)
    try:
        def place(name):
            path = os.path.join(state, name)
            os.makedirs(path, mode=0o700)
            return path

        floor_program = Program("floor, cairo no DMA-BUF", [floor, url], SOFTWARE_RENDERERS, place("floor"))
        shell_program = Program("shell", [shell], {"VELQ_DESKTOP_URL": url}, place("shell"))
        tried = [Program(f"shell, {name}", [shell], dict(settings, VELQ_DESKTOP_URL=url),
                         place(f"shell-{name}")) for name, settings in variants(os.environ.get("VARIANTS", ""))]
        profile = place("chromium")
        browser = Program("chromium --app", chromium_command(chromium, url, profile), {}, profile)
        programs = [floor_program, shell_program] + tried + [browser]
        for _ in range(ROUNDS):
            for p in programs:
                p.runs.append(p.run(keyboard, xserver, rng))
        report(programs, floor_program, browser)
    finally:
        keyboard.close()
        server.shutdown()
        shutil.rmtree(state, ignore_errors=True)


if __name__ == "__main__":
    main()
