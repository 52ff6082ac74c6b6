"""Routes of the demo site: the dashboard and its files, the report log and the mock provider."""

import json
from http.server import SimpleHTTPRequestHandler
from urllib.parse import parse_qsl, urlsplit

from .approve_page import render_approve_page
from .provider import ProviderError, parse_authorize

# Reports and token requests are a few hundred bytes; anything far larger is not from the page.
MAX_BODY_BYTES = 64 * 1024


class _BadRequest(Exception):
    def __init__(self, status, message):
        super().__init__(message)
        self.status = status
        self.message = message


def _printable(text):
    """One log line per request, whatever a client puts in its path or user agent."""
    return text.encode("unicode_escape").decode("ascii")


class DemoRequestHandler(SimpleHTTPRequestHandler):
    # A client that connects and sends nothing must not hold a thread for ever.
    timeout = 30
    server_version = "OrvantisDemo/1.0"

    def __init__(self, request, client_address, server):
        super().__init__(request, client_address, server, directory=server.site_dir)

    # --- routing -------------------------------------------------------------------------

    def do_GET(self):
        route = urlsplit(self.path).path
        if route == "/":
            self._redirect(302, "/dashboard")
        elif route == "/oauth/authorize":
            self._authorize_page()
        elif route == "/api/reports":
            self._send_json(200, self.server.reports.entries())
        else:
            super().do_GET()

    def do_HEAD(self):
        if urlsplit(self.path).path == "/":
            self._redirect(302, "/dashboard")
        else:
            super().do_HEAD()

    def do_POST(self):
        route = urlsplit(self.path).path
        handlers = {
            "/oauth/authorize": self._approve,
            "/oauth/token": self._token,
            "/api/report": self._report,
        }
        handler = handlers.get(route)
        if handler is None:
            self.send_error(404)
            return
        try:
            handler(self._read_body())
        except _BadRequest as bad:
            self._send_json(bad.status, {"error": bad.message})

    # --- static files --------------------------------------------------------------------

    def translate_path(self, path):
        # The dashboard lives at /dashboard, the address the desktop shell opens.
        if urlsplit(path).path == "/dashboard":
            path = "/dashboard.html"
        return super().translate_path(path)

    def list_directory(self, path):
        self.send_error(404)
        return None

    def end_headers(self):
        # The shell's web view must see every edit of the demo at once.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    # --- mock sign-in provider -----------------------------------------------------------

    def _authorize_page(self):
        params = dict(parse_qsl(urlsplit(self.path).query, keep_blank_values=True))
        try:
            request = parse_authorize(params)
        except ProviderError as refused:
            self.send_error(400, "Invalid sign-in request", refused.description)
            return
        self._send_body(200, "text/html; charset=utf-8", render_approve_page(request).encode("utf-8"))

    def _approve(self, body):
        try:
            request = parse_authorize(self._form(body))
        except ProviderError as refused:
            self.send_error(400, "Invalid sign-in request", refused.description)
            return
        self._redirect(303, self.server.provider.approve(request))

    def _token(self, body):
        form = self._form(body)
        try:
            token = self.server.provider.redeem(form.get("code", ""), form.get("code_verifier", ""))
        except ProviderError as refused:
            self._send_json(400, {"error": refused.error, "error_description": refused.description})
            return
        self._send_json(200, token)

    # --- report log ----------------------------------------------------------------------

    def _report(self, body):
        try:
            report = json.loads(body.decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError):
            raise _BadRequest(400, "the body must be JSON") from None
        self.server.reports.add(report, self.headers.get("User-Agent", ""))
        self.send_response(204)
        self.end_headers()

    # --- helpers -------------------------------------------------------------------------

    def _read_body(self):
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            raise _BadRequest(400, "bad Content-Length") from None
        if length < 0:
            raise _BadRequest(400, "bad Content-Length")
        if length > MAX_BODY_BYTES:
            # The unread body stays on the connection, which is closed after this answer.
            self.close_connection = True
            raise _BadRequest(413, "body too large")
        return self.rfile.read(length)

    @staticmethod
    def _form(body):
        try:
            text = body.decode("utf-8")
        except UnicodeDecodeError:
            raise _BadRequest(400, "the form must be UTF-8") from None
        return dict(parse_qsl(text, keep_blank_values=True))

    def _redirect(self, status, location):
        self.send_response(status)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def _send_json(self, status, value):
        self._send_body(status, "application/json", json.dumps(value).encode("utf-8"))

    def _send_body(self, status, content_type, body):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    # --- logging -------------------------------------------------------------------------

    def log_request(self, code="-", size="-"):
        # A request line that does not parse leaves no method, path or headers behind.
        headers = getattr(self, "headers", None)
        user_agent = headers.get("User-Agent", "") if headers else ""
        method = getattr(self, "command", None) or "-"
        path = getattr(self, "path", None) or "-"
        self.server.log.write(f"demo: {_printable(method)} {_printable(path)} {code} ua={json.dumps(user_agent)}\n")

    def log_error(self, format, *args):
        # send_error also goes through log_request, which already gives the status: one line
        # per request. Other errors (a request that timed out) are still logged.
        if not format.startswith("code %d"):
            super().log_error(format, *args)

    def log_message(self, format, *args):
        self.server.log.write("demo: " + _printable(format % args) + "\n")
