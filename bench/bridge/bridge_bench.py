#!/usr/bin/env python3
"""Times page-to-native calls: the shell's bridge against the bare engine floor, and the
shell's and the floor's again while a frame of another origin floods whatever handler it
finds with messages of 16 MiB it may not send. What the engine itself costs to carry such
messages (the flooded floor) is what the shell would pay if a frame could reach its handler;
the shell keeps its handlers in the top frame's private script world, so the frame finds none
there and the flooded shell should call as fast as the quiet one.

Serves page.html on http://localhost:3000 (an origin the shell grants commands to), starts
the shell and the floor program in turn over several interleaved rounds, and prints the
medians with their ranges and the shell's share of the floor's calls per second.
Run it on a display (scripts/bench.sh runs it under the headless session).
"""
import json
import os
import statistics
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from bench_pages import SOFTWARE_RENDERERS, PageHandler, end, serve  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "5"))
TIMEOUT = 120


class Handler(PageHandler):
    result = None
    arrived = threading.Event()

    def page_for(self, path):
        return os.path.join(HERE, "frame.html" if path.startswith("/frame.html") else "page.html")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        Handler.result = json.loads(self.rfile.read(length))
        Handler.arrived.set()
        self.send_response(204)
        self.end_headers()


def one_run(command, env):
    Handler.result = None
    Handler.arrived.clear()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not Handler.arrived.wait(TIMEOUT):
            raise SystemExit(f"no result from {command[0]} within {TIMEOUT} s")
    finally:
        end(process)
    if "error" in Handler.result:
        raise SystemExit(f"{command[0]}: {Handler.result['error']}")
    return Handler.result


def main():
    shell, floor = sys.argv[1], sys.argv[2]
    server = serve(Handler, 3000)
    url = "http://localhost:3000/"
    env = dict(os.environ, VELQ_DESKTOP_URL=url, **SOFTWARE_RENDERERS)
    flooded_url = url + "?flood"
    flooded_env = dict(env, VELQ_DESKTOP_URL=flooded_url)
    runs = {"shell": [], "floor": [], "flooded": [], "floor-f": []}
    for _ in range(ROUNDS):
        runs["floor"].append(one_run([floor, url], env))
        runs["shell"].append(one_run([shell], env))
        runs["floor-f"].append(one_run([floor, flooded_url], env))
        runs["flooded"].append(one_run([shell], flooded_env))
    server.shutdown()

    def median(name, key):
        return statistics.median(r[key] for r in runs[name])

    def line(name):
        rates = [r["perSecond"] for r in runs[name]]
        return (f"{name:7} calls/s {statistics.median(rates):8.0f} ({min(rates):.0f}-{max(rates):.0f})   "
                f"p50 {median(name, 'p50'):.3f} ms   p99 {median(name, 'p99'):.3f} ms   "
                f"longest {median(name, 'max'):.1f} ms")

    print(f"page-to-native calls, {ROUNDS} interleaved rounds, medians (min-max)")
    print(line("floor"))
    print(line("shell"))
    print("the same while a frame of another origin floods the handler with messages of 16 MiB:")
    print(line("floor-f") + f"   ({median('floor-f', 'floodPosts'):.0f} messages meanwhile)")
    print(line("flooded") + f"   ({median('flooded', 'floodPosts'):.0f} messages meanwhile)")
    print(f"shell / floor calls per second: {median('shell', 'perSecond') / median('floor', 'perSecond'):.2f}")
    print(f"flooded shell / flooded floor: p99 {median('flooded', 'p99') / median('floor-f', 'p99'):.2f}x, "
          f"longest call {median('flooded', 'max') / median('floor-f', 'max'):.2f}x")
    print(f"flooded / quiet shell: p99 {median('flooded', 'p99') / median('shell', 'p99'):.2f}x")


if __name__ == "__main__":
    main()
