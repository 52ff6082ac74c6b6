#!/usr/bin/env python3
"""Demo site of Orvantis: the dashboard, a report log and a mock sign-in provider.

Serves http://127.0.0.1:3000/ (or --port; 0 picks a free port, printed on stderr) until
SIGTERM or SIGINT. Standard library only.
"""

import argparse
import signal
import sys
import threading

from demoserver.app import DemoServer


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=3000, help="TCP port on 127.0.0.1 (default 3000)")
    args = parser.parse_args(argv)

    try:
        server = DemoServer(args.port)
    except OSError as error:
        print(f"demo: cannot listen on 127.0.0.1:{args.port}: {error.strerror}", file=sys.stderr)
        return 1

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())

    # serve_forever runs on its own thread so that the main thread stays free to take signals
    # and to call shutdown(), which waits for the serving loop to end.
    serving = threading.Thread(target=server.serve_forever, name="demo-http")
    serving.start()
    print(
        f"demo: listening on http://127.0.0.1:{server.port}/ (open http://localhost:{server.port}/dashboard)",
        file=sys.stderr,
        flush=True,
    )
    stop.wait()
    server.shutdown()
    serving.join()
    server.server_close()
    print("demo: stopped", file=sys.stderr, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
