"""The dashboard's files and the report log, over real HTTP."""

from tests.support import ServerTestCase


class StaticSiteTest(ServerTestCase):
    def test_root_redirects_to_the_dashboard(self):
        for method in ("GET", "HEAD"):
            with self.subTest(method=method):
                answer = self.request(method, "/")
                self.assertEqual(answer.status, 302)
                self.assertEqual(answer.headers["Location"], "/dashboard")

    def test_dashboard_and_its_files_are_served(self):
        cases = [
            ("/dashboard", "text/html", '<script type="module" src="/app.js">'),
            ("/app.js", "javascript", "createSignIn"),
            ("/shell.js", "javascript", "__WEBSHELL__"),
            ("/signin.js", "javascript", "/oauth/token"),
            ("/styles.css", "text/css", "--title-strip"),
        ]
        for path, content_type, marker in cases:
            with self.subTest(path=path):
                answer = self.get(path)
                self.assertEqual(answer.status, 200)
                self.assertIn(content_type, answer.headers["Content-Type"])
                self.assertIn(marker, answer.text)
                self.assertEqual(answer.headers["Cache-Control"], "no-store")

    def test_nothing_outside_the_site_folder_is_reachable(self):
        for path in ("/../server.py", "/%2e%2e/server.py", "/..%2fdemoserver/provider.py", "/missing.html"):
            with self.subTest(path=path):
                self.assertEqual(self.get(path).status, 404)


class ReportLogTest(ServerTestCase):
    def test_reports_come_back_in_order_with_the_sender(self):
        self.assertEqual(self.get("/api/reports").json(), [])
        self.assertEqual(self.post_json("/api/report", {"kind": "loaded"}, "Agent/1").status, 204)
        self.assertEqual(self.post_json("/api/report", ["any", "json", 1], "Agent/2").status, 204)
        self.assertEqual(
            self.get("/api/reports").json(),
            [
                {"report": {"kind": "loaded"}, "userAgent": "Agent/1"},
                {"report": ["any", "json", 1], "userAgent": "Agent/2"},
            ],
        )

    def test_bad_reports_are_refused_and_not_kept(self):
        cases = [
            ("not json", b"{kind: loaded}", {}, 400),
            ("not UTF-8", b'"\xff"', {}, 400),
            ("empty", b"", {}, 400),
            ("too large", b"[" + b"0," * 40000 + b"0]", {}, 413),
            ("bad length", b"{}", {"Content-Length": "lots"}, 400),
        ]
        for name, body, headers, status in cases:
            with self.subTest(name):
                answer = self.request("POST", "/api/report", body, headers)
                self.assertEqual(answer.status, status)
                self.assertIn("error", answer.json())
        self.assertEqual(self.get("/api/reports").json(), [])

    def test_unknown_post_route_is_404(self):
        self.assertEqual(self.post_json("/api/nothing", {}).status, 404)
