"""server.py as a program: where it listens, what it logs, and how it stops."""

import http.client
import re
import signal
import socket
import subprocess
import sys
import unittest
from pathlib import Path

SERVER = Path(__file__).resolve().parent.parent / "server.py"


def start(*args):
    process = subprocess.Popen(
        [sys.executable, str(SERVER), *args],
        stderr=subprocess.PIPE,
        stdout=subprocess.DEVNULL,
        text=True,
    )
    return process


def stop_for_good(process):
    if process.poll() is None:
        process.kill()
        process.wait(timeout=10)
    process.stderr.close()


class ServerProcessTest(unittest.TestCase):
    def start_listening(self):
        process = start("--port", "0")
        self.addCleanup(stop_for_good, process)
        first_line = process.stderr.readline()
        found = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", first_line)
        self.assertIsNotNone(found, first_line)
        return process, int(found.group(1))

    def test_logs_one_line_per_request_and_stops_cleanly_on_signals(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                process, port = self.start_listening()
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                connection.request("GET", "/dashboard?from=test", headers={"User-Agent": 'Probe/1.0 "x"'})
                self.assertEqual(connection.getresponse().status, 200)
                connection.close()

                process.send_signal(sig)
                self.assertEqual(process.wait(timeout=10), 0)
                log = process.stderr.read().splitlines()
                self.assertEqual(log, ['demo: GET /dashboard?from=test 200 ua="Probe/1.0 \\"x\\""', "demo: stopped"])
                with self.assertRaises(ConnectionRefusedError):
                    socket.create_connection(("127.0.0.1", port), timeout=5).close()

    def test_both_loopback_addresses_serve_the_same_site(self):
        _, port = self.start_listening()
        if not socket.has_ipv6:
            self.skipTest("no IPv6 here")
        for host in ("127.0.0.1", "::1"):
            with self.subTest(host=host):
                connection = http.client.HTTPConnection(host, port, timeout=10)
                connection.request("GET", "/dashboard")
                self.assertEqual(connection.getresponse().status, 200)
                connection.close()

    def test_a_port_in_use_ends_with_a_message(self):
        _, port = self.start_listening()
        second = start("--port", str(port))
        self.addCleanup(stop_for_good, second)
        self.assertEqual(second.wait(timeout=10), 1)
        self.assertIn(f"cannot listen on 127.0.0.1:{port}", second.stderr.read())
