#!/usr/bin/env python3
"""Demo site of Orvantis: the dashboard, a report log and a mock sign-in provider.

Serves http://127.0.0.1:3000/ and http://[::1]:3000/ (or --port; 0 picks a free port, printed
on stderr) until SIGTERM or SIGINT. Standard library only.
"""

import argparse
import errno
import signal
import sys
import threading

from demoserver.app import DemoServer


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=3000, help="TCP port on 127.0.0.1 and ::1 (default 3000)")
    args = parser.parse_args(argv)

    try:
        server = DemoServer(args.port)
    except OSError as error:
        print(f"demo: cannot listen on 127.0.0.1:{args.port}: {error.strerror}", file=sys.stderr)
        return 1
    # Both loopback addresses are the demo's, so that no other program can answer for
    # "localhost" on the other one. A machine without IPv6 has only the first.
    servers = [server]
    try:
        servers.append(server.twin("::1"))
    except OSError as error:
        if error.errno not in (errno.EADDRNOTAVAIL, errno.EAFNOSUPPORT):
            print(f"demo: cannot listen on [::1]:{server.port}: {error.strerror}", file=sys.stderr)
            server.server_close()
            return 1

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())

    # serve_forever runs on threads of its own so that the main thread stays free to take
    # signals and to call shutdown(), which waits for the serving loop to end.
    serving = [threading.Thread(target=each.serve_forever, name="demo-http") for each in servers]
    for thread in serving:
        thread.start()
    hosts = ["127.0.0.1", "[::1]"][: len(servers)]
    addresses = " and ".join(f"http://{host}:{server.port}/" for host in hosts)
    print(
        f"demo: listening on {addresses} (open http://localhost:{server.port}/dashboard)",
        file=sys.stderr,
        flush=True,
    )
    stop.wait()
    for each in servers:
        each.shutdown()
    for thread in serving:
        thread.join()
    for each in servers:
        each.server_close()
    print("demo: stopped", file=sys.stderr, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
