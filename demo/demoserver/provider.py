"""Mock sign-in provider: approves a desktop sign-in and trades its code for a token.

The desktop shell hands the page a state, a verifier and a challenge (the lowercase
hexadecimal SHA-256 of the verifier). The page sends the browser to the authorize page with
the state, the challenge and the shell's loopback address; approving sends the browser back
there with a one-time code. The page then proves it holds the verifier to get the token.
"""

import hashlib
import hmac
import re
import secrets
import threading
import time
from dataclasses import dataclass
from urllib.parse import urlencode, urlsplit

# Codes are meant to be traded at once; a few minutes covers a slow browser round trip.
CODE_LIFETIME_SECONDS = 300

DEMO_USER = {"id": "user_demo", "name": "Ada Lindqvist", "email": "ada@orvantis.test"}

_HEX_DIGEST = re.compile(r"[0-9a-f]{64}")
# Host and port only: no user information, so "http://127.0.0.1:80@elsewhere/" cannot slip by.
_LOOPBACK_NETLOC = re.compile(r"127\.0\.0\.1:([0-9]{1,5})")


class ProviderError(Exception):
    """A request the provider refuses; `error` is the OAuth error code shown to the client."""

    def __init__(self, error, description):
        super().__init__(description)
        self.error = error
        self.description = description


@dataclass(frozen=True)
class AuthorizeRequest:
    state: str
    code_challenge: str
    redirect_uri: str


@dataclass(frozen=True)
class _IssuedCode:
    code_challenge: str
    expires_at: float


def is_loopback_redirect(uri):
    """True only for http://127.0.0.1:<port>/... with a real port and no fragment.

    Anything else is refused, so that the approve page cannot be used to send a browser to an
    arbitrary site. Only visible ASCII is allowed, which also keeps the address safe to put in
    a Location header.
    """
    if not uri or any(not ("!" <= ch <= "~") for ch in uri):
        return False
    parts = urlsplit(uri)
    match = _LOOPBACK_NETLOC.fullmatch(parts.netloc)
    return (
        parts.scheme == "http"
        and match is not None
        and 1 <= int(match.group(1)) <= 65535
        and parts.path.startswith("/")
        and "#" not in uri
    )


def parse_authorize(params):
    """Checks the authorize parameters (a dict of single strings) and returns them."""
    state = params.get("state", "")
    challenge = params.get("code_challenge", "")
    redirect_uri = params.get("redirect_uri", "")
    if not state:
        raise ProviderError("invalid_request", "state is missing")
    if not _HEX_DIGEST.fullmatch(challenge):
        raise ProviderError(
            "invalid_request", "code_challenge must be 64 lowercase hexadecimal digits (SHA-256)"
        )
    if not is_loopback_redirect(redirect_uri):
        raise ProviderError(
            "invalid_request", "redirect_uri must be a loopback address http://127.0.0.1:<port>/..."
        )
    return AuthorizeRequest(state, challenge, redirect_uri)


class SignInProvider:
    """Issues one-time codes and redeems them; safe to use from the server's request threads."""

    def __init__(self, clock=time.monotonic):
        self._clock = clock
        self._codes = {}
        self._lock = threading.Lock()

    def approve(self, request):
        """Issues a code for an approved request; returns where to send the browser."""
        code = secrets.token_hex(16)
        now = self._clock()
        with self._lock:
            # Forget codes nobody came back for, so that the table does not grow forever.
            self._codes = {c: issued for c, issued in self._codes.items() if issued.expires_at > now}
            self._codes[code] = _IssuedCode(request.code_challenge, now + CODE_LIFETIME_SECONDS)
        uri = request.redirect_uri
        if urlsplit(uri).query:
            separator = "&"
        else:
            separator = "" if uri.endswith("?") else "?"
        return uri + separator + urlencode({"code": code, "state": request.state})

    def redeem(self, code, verifier):
        """Trades a code and its verifier for a token and the signed-in user.

        A code is spent by its first presentation, right or wrong, so a leaked code cannot be
        retried against guessed verifiers.
        """
        if not code or not verifier:
            raise ProviderError("invalid_request", "code and code_verifier are required")
        with self._lock:
            issued = self._codes.pop(code, None)
        if issued is None:
            raise ProviderError("invalid_grant", "unknown or already used code")
        if self._clock() >= issued.expires_at:
            raise ProviderError("invalid_grant", "code expired")
        digest = hashlib.sha256(verifier.encode("utf-8")).hexdigest()
        if not hmac.compare_digest(digest, issued.code_challenge):
            raise ProviderError("invalid_grant", "code_verifier does not match the challenge")
        return {
            "access_token": secrets.token_hex(32),
            "token_type": "Bearer",
            "expires_in": 3600,
            "user": dict(DEMO_USER),
        }
