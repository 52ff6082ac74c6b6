"""Assembles the demo server: one HTTP server on 127.0.0.1 with its provider and report log."""

import sys
from http.server import ThreadingHTTPServer
from pathlib import Path

from .handler import DemoRequestHandler
from .provider import SignInProvider
from .reports import ReportLog

SITE_DIR = Path(__file__).resolve().parent.parent / "site"


class DemoServer(ThreadingHTTPServer):
    """Serves the site; the request handler finds the provider and the log through it."""

    def __init__(self, port, log=sys.stderr):
        self.site_dir = str(SITE_DIR)
        self.log = log
        self.provider = SignInProvider()
        self.reports = ReportLog()
        super().__init__(("127.0.0.1", port), DemoRequestHandler)

    @property
    def port(self):
        return self.server_address[1]
