#!/usr/bin/env python3
"""Soak run of the real shell: prints how memory, threads and file descriptors grow.

Serves page.html on http://localhost:3000 (an origin the shell grants commands to), starts
the shell given on the command line, and measures it at the page's marks: after a warm-up
round, after 1,000 sign-in sessions, 100,000 bridge calls, 10,000 events each way and 1,000
open/close cycles of page resources, after 1,000 more sessions left open, and after what a
hostile page does: 10,000 more sign-in starts and 10,000 each of image, menu item and tray
creations that it never closes (a status area of the tests' own takes the tray icons). Run
it on a display with a private session bus and port 3000 to itself (bench/soak/soak.sh).
"""
import json
import collections
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from bench_pages import SOFTWARE_RENDERERS, PageHandler, end, serve  # noqa: E402

TIMEOUT = int(os.environ.get("SOAK_TIMEOUT", "1800"))
# SOAK_ONLY=bounds stops after the calls that once stalled the shell and the bounds of what a
# page keeps, a run of a minute or two.
ONLY = os.environ.get("SOAK_ONLY", "")
SETTLE_SECONDS = 1.0  # lets threads of completed sessions finish before a measurement


def measure(pid):
    def status_kib(field):
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    with open(f"/proc/{pid}/smaps_rollup") as f:
        pss = next(int(line.split()[1]) for line in f if line.startswith("Pss:"))
    fds = os.listdir(f"/proc/{pid}/fd")
    return {
        "rss_kib": status_kib("VmRSS"),
        "peak_kib": status_kib("VmHWM"),
        "pss_kib": pss,
        "threads": len(os.listdir(f"/proc/{pid}/task")),
        "fds": len(fds),
        "fd_kinds": collections.Counter(fd_kind(pid, fd) for fd in fds),
    }


def fd_kind(pid, fd):
    """What a descriptor is, without its number: "socket", "pipe", "anon_inode:[eventfd]", a path."""
    try:
        target = os.readlink(f"/proc/{pid}/fd/{fd}")
    except OSError:
        return "(closed meanwhile)"
    return target.split(":[")[0] if target.startswith(("socket:", "pipe:")) else target


class Handler(PageHandler):
    pid = None
    marks = {}
    details = {}
    finished = threading.Event()
    outcome = None

    def page_for(self, path):
        return os.path.join(HERE, "page.html")

    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers.get("Content-Length", "0"))))
        if self.path == "/progress":
            print(f"  ... {body['name']}", flush=True)
        elif self.path == "/mark":
            print(f"  ... measuring at {body['name']}", flush=True)
            time.sleep(SETTLE_SECONDS)
            Handler.marks[body["name"]] = measure(Handler.pid)
            Handler.details[body["name"]] = body.get("detail")
        else:
            Handler.outcome = body
            Handler.finished.set()
        self.send_response(204)
        self.end_headers()


def growth(before, after):
    return {key: after[key] - before[key] for key in before if key not in ("fd_kinds", "peak_kib")}


def fd_growth(before, after):
    """The kinds of descriptor whose number changed, as "kind +n"."""
    changed = (after["fd_kinds"] - before["fd_kinds"]) + (before["fd_kinds"] - after["fd_kinds"])
    return ", ".join(f"{kind} {after['fd_kinds'][kind] - before['fd_kinds'][kind]:+}" for kind in sorted(changed))


def main():
    shell = sys.argv[1]
    server = serve(Handler, 3000)
    runtime_dir = tempfile.mkdtemp(prefix="velq-soak-")  # mode 0700: no hand-over to other copies
    fifo = os.path.join(runtime_dir, "never-ends")  # an image file that nobody writes
    os.mkfifo(fifo)
    env = dict(os.environ, VELQ_DESKTOP_URL=f"http://localhost:3000/?fifo={fifo}&only={ONLY}", XDG_RUNTIME_DIR=runtime_dir,
               **SOFTWARE_RENDERERS)
    # A status area on the run's private session bus, so that tray icons are shown for real.
    # The system's own Python, which has the GLib bindings the watcher needs.
    watcher = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "../../native/tests/support/status_watcher.py"),
                                os.path.join(runtime_dir, "status-area.log")], stdout=subprocess.DEVNULL)
    time.sleep(1)
    process = subprocess.Popen([shell], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    Handler.pid = process.pid
    try:
        if not Handler.finished.wait(TIMEOUT):
            raise SystemExit(f"the soak page did not finish within {TIMEOUT} s")
    finally:
        end(process)
        server.shutdown()
        watcher.terminate()
        watcher.wait()
        shutil.rmtree(runtime_dir)
    if "error" in Handler.outcome:
        raise SystemExit(f"soak page: {Handler.outcome['error']}")

    stalls = Handler.details["stalls"]
    print("calls that once stalled the shell, with trivial calls ticking meanwhile:")
    for name in ("menus", "fifo", "zero"):
        answer = stalls[name].get("ok", stalls[name].get("error"))
        print(f"  {name:6} answered in {stalls[name]['ms']:8.1f} ms: {str(answer)[:110]}")
    print(f"  longest trivial call meanwhile {stalls['longest']:.1f} ms (in a quiet second before: "
          f"{stalls['quiet']:.1f} ms)")
    bounds, result = Handler.marks["bounds"], Handler.details["bounds"]
    print(f"what one page may keep and be answered (a {result['png_bytes']}-byte PNG of 4096 x 4096 pixels):")
    for name, what in (("decodes", "10 decodes of the picture, each kept"),
                       ("rgba", "the pixels of one as a reply"),
                       ("listeners", "10,100 listeners"),
                       ("long_names", "60 listeners with 8 MiB names"),
                       ("popups", "400 popups, none closed by hand")):
        r = result[name]
        print(f"  {what:38} {r['ms']:9.1f} ms  longest trivial call meanwhile {r['longest']:7.1f} ms  "
              f"{r['ok']} taken")
        for reason, count in sorted(r["refused"].items()):
            print(f"      {count:6} x {reason}")
    print(f"  peak RSS of the shell so far {bounds['peak_kib']} KiB; RSS after, its pictures closed "
          f"{bounds['rss_kib']} KiB")
    if ONLY == "bounds":
        return
    warm, ended, open_ = Handler.marks["warm"], Handler.marks["end"], Handler.marks["open"]
    print(f"shell process {os.path.basename(shell)}; measured round took "
          f"{Handler.details['end']['seconds']:.1f} s")
    print("1,000 sign-in sessions, 100,000 bridge calls, 10,000 events each way, "
          "1,000 page-resource open/close cycles:")
    for name, mark in (("after warm-up", warm), ("after the round", ended)):
        print(f"  {name:16} RSS {mark['rss_kib']:8} KiB  PSS {mark['pss_kib']:8} KiB  "
              f"threads {mark['threads']:4}  fds {mark['fds']:4}")
    g = growth(warm, ended)
    print(f"  growth           RSS {g['rss_kib']:+8} KiB  PSS {g['pss_kib']:+8} KiB  "
          f"threads {g['threads']:+4}  fds {g['fds']:+4}")
    if g["fds"]:
        print(f"  descriptors that changed: {fd_growth(warm, ended)}")
    o = growth(ended, open_)
    failed = Handler.details["open"]["failed"]
    print(f"1,000 sign-in sessions left open ({failed} could not open a socket), the oldest closed past the bound:")
    print(f"  cost             RSS {o['rss_kib']:+8} KiB  PSS {o['pss_kib']:+8} KiB  "
          f"threads {o['threads']:+4}  fds {o['fds']:+4}")
    flood, hostile = Handler.marks["flood"], Handler.marks["hostile"]
    made = Handler.details["hostile"]
    print("a hostile page, after the sessions above:")
    print(f"  10,000 more sign-in starts ({Handler.details['flood']['failed']} failed):  "
          f"threads {flood['threads']:4}  fds {flood['fds']:4}  ({flood['threads'] - open_['threads']:+} "
          f"threads, {flood['fds'] - open_['fds']:+} fds)")
    print(f"  10,000 each of image, menu item and tray creations, none closed:  threads {hostile['threads']:4}  "
          f"fds {hostile['fds']:4}  RSS {hostile['rss_kib']} KiB")
    print(f"    made {made['image']} images, {made['menu']} menu items, {made['tray']} tray icons; refused:")
    for reason, count in sorted(made["refused"].items()):
        print(f"      {count:6} x {reason}")
    if hostile["fds"] != open_["fds"]:
        print(f"  descriptors that changed since the sessions above: {fd_growth(open_, hostile)}")


if __name__ == "__main__":
    main()
