"""A demo server on a free port of 127.0.0.1 for one test case, and plain HTTP calls to it."""

import http.client
import io
import json
import threading
import unittest
from urllib.parse import urlencode

from demoserver.app import DemoServer


class Response:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body)

    @property
    def text(self):
        return self.body.decode("utf-8")


class ServerTestCase(unittest.TestCase):
    """Starts a fresh server for every test; its request log goes to `self.log`."""

    def setUp(self):
        self.log = io.StringIO()
        self.server = DemoServer(0, log=self.log)
        self.thread = threading.Thread(target=self.server.serve_forever, args=(0.05,), daemon=True)
        self.thread.start()
        self.addCleanup(self._stop)

    def _stop(self):
        self.server.shutdown()
        self.thread.join(timeout=5)
        self.server.server_close()

    def request(self, method, path, body=None, headers=None):
        """One request, redirects not followed."""
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=10)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            answer = connection.getresponse()
            return Response(answer.status, answer.headers, answer.read())
        finally:
            connection.close()

    def get(self, path, **headers):
        return self.request("GET", path, headers=headers)

    def post_form(self, path, fields):
        return self.request(
            "POST", path, urlencode(fields), {"Content-Type": "application/x-www-form-urlencoded"}
        )

    def post_json(self, path, value, user_agent="tests"):
        return self.request(
            "POST", path, json.dumps(value), {"Content-Type": "application/json", "User-Agent": user_agent}
        )
