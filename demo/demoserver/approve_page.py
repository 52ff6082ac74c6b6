"""The mock provider's approve page, shown in the system browser during desktop sign-in."""

from html import escape
from urllib.parse import urlsplit

from .provider import DEMO_USER

_PAGE = """<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Sign in to Orvantis</title>
<style>
  :root {{ color-scheme: light; --brand: #3b5bfd; --brand-2: #6a2fd0; }}
  body {{ margin: 0; min-height: 100vh; display: grid; place-items: center;
    font-family: system-ui, -apple-system, "Segoe UI", sans-serif; color: #1b1f2e;
    background: radial-gradient(circle at 20% 10%, #e8ecff, #f6f7fb 60%); }}
  main {{ width: min(420px, 90vw); background: #fff; border-radius: 18px; padding: 32px;
    box-shadow: 0 20px 50px rgba(40, 50, 120, 0.14); text-align: center; }}
  .logo {{ width: 56px; height: 56px; }}
  h1 {{ font-size: 1.35rem; margin: 16px 0 6px; }}
  p {{ color: #5b6178; line-height: 1.5; margin: 0 0 8px; }}
  .who {{ display: flex; gap: 12px; align-items: center; text-align: left; margin: 22px 0;
    padding: 12px 14px; border: 1px solid #e6e8f0; border-radius: 12px; }}
  .avatar {{ width: 40px; height: 40px; border-radius: 50%; display: grid; place-items: center;
    color: #fff; font-weight: 600; background: linear-gradient(135deg, var(--brand), var(--brand-2)); }}
  .who strong {{ display: block; }}
  .who span {{ color: #5b6178; font-size: 0.9rem; }}
  button {{ width: 100%; font: inherit; font-weight: 600; color: #fff; border: 0; cursor: pointer;
    padding: 12px; border-radius: 10px; background: linear-gradient(135deg, var(--brand), var(--brand-2)); }}
  small {{ display: block; margin-top: 16px; color: #8a8fa3; }}
  code {{ font-size: 0.95em; }}
</style>
</head>
<body>
<main>
  <svg class="logo" viewBox="0 0 512 512" aria-hidden="true">
    <defs><linearGradient id="t" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#3b5bfd"/><stop offset="1" stop-color="#6a2fd0"/></linearGradient></defs>
    <rect x="16" y="16" width="480" height="480" rx="108" fill="url(#t)"/>
    <circle cx="256" cy="256" r="136" fill="none" stroke="#fff" stroke-width="56"/>
    <circle cx="346" cy="166" r="40" fill="#ffd166"/>
  </svg>
  <h1>Sign in to Orvantis desktop</h1>
  <p>Orvantis on this computer asks to sign you in.</p>
  <div class="who">
    <div class="avatar">{initials}</div>
    <div><strong>{name}</strong><span>{email}</span></div>
  </div>
  <form method="post" action="/oauth/authorize">
    <input type="hidden" name="state" value="{state}">
    <input type="hidden" name="code_challenge" value="{code_challenge}">
    <input type="hidden" name="redirect_uri" value="{redirect_uri}">
    <button type="submit">Approve</button>
  </form>
  <small>Demo sign-in provider. You will be sent back to <code>{destination}</code>.</small>
</main>
</body>
</html>
"""


def render_approve_page(request):
    """The page for one checked authorize request; every inserted value is HTML-escaped."""
    initials = "".join(word[0] for word in DEMO_USER["name"].split()[:2])
    return _PAGE.format(
        initials=escape(initials),
        name=escape(DEMO_USER["name"]),
        email=escape(DEMO_USER["email"]),
        state=escape(request.state),
        code_challenge=escape(request.code_challenge),
        redirect_uri=escape(request.redirect_uri),
        destination=escape(urlsplit(request.redirect_uri).netloc),
    )
