"""What the benchmark scripts share: serving their page on a loopback port to the program they
measure, and ending that program again within a bounded wait."""
import errno
import http.server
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
