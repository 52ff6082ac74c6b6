"""What the benchmark scripts share: serving their page on a loopback port to the program they
measure, the browser they compare with, and ending that program again within a bounded wait."""
import errno
import http.server
import os
import shutil
import socket
import subprocess
import threading

# The toolkit's and the engine's software renderers, for a display without a GPU.
SOFTWARE_RENDERERS = {"GSK_RENDERER": "cairo", "WEBKIT_DISABLE_DMABUF_RENDERER": "1"}


class PageHandler(http.server.BaseHTTPRequestHandler):
    """Answers a GET with the HTML file that page_for(path) names (None: not found), never
    cached, and logs nothing; what the page posts back is the subclass's."""

    def page_for(self, path):
        raise NotImplementedError

    def do_GET(self):
        name = self.page_for(self.path)
        if name is None:
            self.send_error(404)
            return
        with open(name, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve(handler, port):
    """Serves `handler` on 127.0.0.1:`port` (0: any free port) and on [::1] at the same port
    where the machine has it, each from a thread of its own: the shell trusts a page of
    "localhost" only while the user's own programs hold the port on both addresses."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    servers = [server]

    class IPv6Server(http.server.ThreadingHTTPServer):
        address_family = socket.AF_INET6

    try:
        servers.append(IPv6Server(("::1", server.server_address[1]), handler))
    except OSError as error:
        if error.errno not in (errno.EADDRNOTAVAIL, errno.EAFNOSUPPORT):
            raise
    for each in servers:
        threading.Thread(target=each.serve_forever, daemon=True).start()
    server.twins = servers[1:]
    return server


def end(process):
    """Asks `process` to end, and kills it when it has not within 10 s."""
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def chromium_command(chromium, url, profile):
    """chromium showing `url` in an app window of the others' size, with a fresh profile and
    none of its background work (updates, sync, first-run pages) running beside the page. Its
    sandbox cannot start as root, and only then is it turned off."""
    command = [chromium, f"--app={url}", f"--user-data-dir={profile}", "--no-first-run",
               "--no-default-browser-check", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--window-size=1200,820"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return command


def programs_of(argv):
    """The shell and floor paths a comparison script is given (absolute) and chromium's, or
    SystemExit saying what is missing."""
    script = os.path.basename(argv[0])
    if len(argv) != 3:
        raise SystemExit(f"usage: {script} <shell> <floor>")
    chromium = shutil.which("chromium")
    if chromium is None:
        raise SystemExit("chromium is not installed (scripts/bench.sh installs it)")
    return os.path.abspath(argv[1]), os.path.abspath(argv[2]), chromium


def variants(text):
    """Reads "name:VAR=value,VAR=value;name:..." (the renderer arrangements to try beside the
    usual programs) into [(name, {VAR: value})]."""
    found = []
    for part in filter(None, (p.strip() for p in text.split(";"))):
        name, _, settings = part.partition(":")
        found.append((name, dict(s.split("=", 1) for s in settings.split(",") if s)))
    return found
