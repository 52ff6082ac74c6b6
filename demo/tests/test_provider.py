"""The mock sign-in provider: loopback-only redirects, and codes traded once for the right verifier."""

import base64
import hashlib
import secrets
import threading
import unittest
from urllib.parse import parse_qs, urlencode, urlsplit

from demoserver.provider import (
    CODE_LIFETIME_SECONDS,
    AuthorizeRequest,
    ProviderError,
    SignInProvider,
    is_loopback_redirect,
)
from tests.support import ServerTestCase


def new_verifier():
    """What the desktop shell hands the page: 64 hexadecimal digits and their SHA-256 in hex."""
    verifier = secrets.token_hex(32)
    return verifier, hashlib.sha256(verifier.encode()).hexdigest()


REFUSED_REDIRECTS = [
    "http://evil.example/callback",
    "https://127.0.0.1:5000/callback",
    "http://localhost:5000/callback",
    "http://127.0.0.1/callback",
    "http://127.0.0.1:0/callback",
    "http://127.0.0.1:65536/callback",
    "http://127.0.0.1:5000",
    "http://127.0.0.1:5000@evil.example/",
    "http://evil.example@127.0.0.1:5000/",
    "http://127.0.0.1.evil.example:5000/",
    "http://127.0.0.1:5000/callback#fragment",
    "http://127.0.0.1:5000/callback\r\nSet-Cookie: a=b",
    "http://127.0.0.1:5000/call back",
    "//127.0.0.1:5000/callback",
    "javascript:alert(1)//127.0.0.1:5000/",
    "",
]


class RedirectCheckTest(unittest.TestCase):
    def test_loopback_addresses_with_a_port_are_accepted(self):
        for uri in ("http://127.0.0.1:5000/callback", "http://127.0.0.1:65535/", "http://127.0.0.1:1/a?b=c"):
            with self.subTest(uri=uri):
                self.assertTrue(is_loopback_redirect(uri))

    def test_everything_else_is_refused(self):
        for uri in REFUSED_REDIRECTS:
            with self.subTest(uri=uri):
                self.assertFalse(is_loopback_redirect(uri))


class CodeLifetimeTest(unittest.TestCase):
    def setUp(self):
        self.now = 1000.0
        self.provider = SignInProvider(clock=lambda: self.now)

    def issue(self, challenge):
        location = self.provider.approve(AuthorizeRequest("s", challenge, "http://127.0.0.1:5000/cb"))
        return parse_qs(urlsplit(location).query)["code"][0]

    def test_a_code_is_good_until_it_expires(self):
        verifier, challenge = new_verifier()
        code = self.issue(challenge)
        self.now += CODE_LIFETIME_SECONDS - 1
        self.assertEqual(self.provider.redeem(code, verifier)["token_type"], "Bearer")

        code = self.issue(challenge)
        self.now += CODE_LIFETIME_SECONDS
        with self.assertRaises(ProviderError) as refused:
            self.provider.redeem(code, verifier)
        self.assertEqual(refused.exception.error, "invalid_grant")


class SignInFlowTest(ServerTestCase):
    redirect_uri = "http://127.0.0.1:43210/callback"

    def authorize_query(self, **overrides):
        self.verifier, challenge = new_verifier()
        params = {"state": "s" * 64, "code_challenge": challenge, "redirect_uri": self.redirect_uri}
        params.update(overrides)
        return params

    def approve(self, **overrides):
        """Approves like the browser does; returns the code and state sent back to the loopback."""
        answer = self.post_form("/oauth/authorize", self.authorize_query(**overrides))
        self.assertEqual(answer.status, 303)
        location = urlsplit(answer.headers["Location"])
        self.assertEqual(f"{location.scheme}://{location.netloc}{location.path}", self.redirect_uri)
        query = parse_qs(location.query)
        return query["code"][-1], query["state"][-1]

    def token(self, code, verifier):
        return self.post_form("/oauth/token", {"code": code, "code_verifier": verifier})

    def test_the_authorize_page_offers_approval(self):
        answer = self.get("/oauth/authorize?" + urlencode(self.authorize_query()))
        self.assertEqual(answer.status, 200)
        self.assertIn("Approve", answer.text)
        self.assertIn('value="http://127.0.0.1:43210/callback"', answer.text)

    def test_values_are_escaped_in_the_authorize_page(self):
        answer = self.get("/oauth/authorize?" + urlencode(self.authorize_query(state='"><script>x()</script>')))
        self.assertEqual(answer.status, 200)
        self.assertNotIn("<script>", answer.text)
        self.assertIn("&quot;&gt;&lt;script&gt;", answer.text)

    def test_right_verifier_gets_the_token_once(self):
        code, state = self.approve()
        self.assertEqual(state, "s" * 64)

        answer = self.token(code, self.verifier)
        self.assertEqual(answer.status, 200)
        token = answer.json()
        self.assertEqual(token["token_type"], "Bearer")
        self.assertRegex(token["access_token"], "^[0-9a-f]{64}$")
        self.assertEqual(token["user"]["email"], "ada@orvantis.test")

        reused = self.token(code, self.verifier)
        self.assertEqual(reused.status, 400)
        self.assertEqual(reused.json()["error"], "invalid_grant")

    def test_wrong_verifier_is_refused_and_spends_the_code(self):
        wrong_verifiers = {
            "another session's": lambda right: new_verifier()[0],
            "the challenge itself": lambda right: hashlib.sha256(right.encode()).hexdigest(),
            "upper case": lambda right: right.upper(),
        }
        for name, make_wrong in wrong_verifiers.items():
            with self.subTest(name):
                code, _ = self.approve()
                answer = self.token(code, make_wrong(self.verifier))
                self.assertEqual(answer.status, 400)
                self.assertEqual(answer.json()["error"], "invalid_grant")
                self.assertEqual(self.token(code, self.verifier).status, 400)

    def test_unknown_code_and_missing_fields_are_refused(self):
        cases = [
            ({"code": "0" * 32, "code_verifier": "v"}, "invalid_grant"),
            ({"code_verifier": "v"}, "invalid_request"),
            ({"code": "c"}, "invalid_request"),
            ({}, "invalid_request"),
        ]
        for fields, error in cases:
            with self.subTest(fields=fields):
                answer = self.post_form("/oauth/token", fields)
                self.assertEqual(answer.status, 400)
                self.assertEqual(answer.json()["error"], error)

    def test_bad_authorize_requests_are_refused_on_both_steps(self):
        _, challenge = new_verifier()
        digest = bytes.fromhex(challenge)
        cases = [{"redirect_uri": uri} for uri in REFUSED_REDIRECTS] + [
            {"state": ""},
            {"code_challenge": ""},
            {"code_challenge": challenge.upper()},
            {"code_challenge": base64.urlsafe_b64encode(digest).rstrip(b"=").decode()},
        ]
        for overrides in cases:
            with self.subTest(**overrides):
                query = self.authorize_query(**overrides)
                self.assertEqual(self.get("/oauth/authorize?" + urlencode(query)).status, 400)
                answer = self.post_form("/oauth/authorize", query)
                self.assertEqual(answer.status, 400)
                self.assertIsNone(answer.headers["Location"])

    def test_code_and_state_are_added_to_an_existing_query(self):
        answer = self.post_form(
            "/oauth/authorize", self.authorize_query(redirect_uri=self.redirect_uri + "?from=demo", state="a b&c")
        )
        query = parse_qs(urlsplit(answer.headers["Location"]).query)
        self.assertEqual(query["from"], ["demo"])
        self.assertEqual(query["state"], ["a b&c"])
        self.assertEqual(len(query["code"]), 1)

    def test_concurrent_redemptions_of_one_code_succeed_once(self):
        code, _ = self.approve()
        statuses = []
        lock = threading.Lock()

        def redeem():
            status = self.token(code, self.verifier).status
            with lock:
                statuses.append(status)

        threads = [threading.Thread(target=redeem) for _ in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(timeout=10)
        self.assertEqual(sorted(statuses), [200] + [400] * 7)
