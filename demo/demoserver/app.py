"""Assembles the demo server: an HTTP server on 127.0.0.1 with its provider and report log,
and its twin on ::1 that shares them."""

import socket
import sys
from http.server import ThreadingHTTPServer
from pathlib import Path

from .handler import DemoRequestHandler
from .provider import SignInProvider
from .reports import ReportLog

SITE_DIR = Path(__file__).resolve().parent.parent / "site"


class DemoServer(ThreadingHTTPServer):
    """Serves the site on one address; the request handler finds the provider and the log
    through it."""

    def __init__(self, port, log=sys.stderr, host="127.0.0.1", provider=None, reports=None):
        self.site_dir = str(SITE_DIR)
        self.log = log
        self.provider = provider or SignInProvider()
        self.reports = reports or ReportLog()
        self.address_family = socket.AF_INET6 if ":" in host else socket.AF_INET
        super().__init__((host, port), DemoRequestHandler)

    def twin(self, host):
        """The same site, provider and log on `host` and the same port: "localhost" resolves
        to ::1 as well as 127.0.0.1, and a browser may try either."""
        return DemoServer(self.port, self.log, host, self.provider, self.reports)

    @property
    def port(self):
        return self.server_address[1]
