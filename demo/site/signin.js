// Desktop sign-in, the page's side: ask the shell for a session, let the user approve it in
// the system browser, then trade the code the shell passes back for a token.
//
// The shell answers "desktop-auth-start" with "desktop-auth-started" (state, verifier,
// challenge and the port of its loopback listener) and later sends "desktop-auth-code" once
// the browser has come back to that port. Only the latest request counts: an answer to an
// older one, or a code for another state, is ignored.

import * as shell from './shell.js';

function randomId() {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

function authorizeUrl(started) {
  const url = new URL('/oauth/authorize', window.location.origin);
  url.searchParams.set('state', started.state);
  url.searchParams.set('code_challenge', started.challenge);
  url.searchParams.set('redirect_uri', `http://127.0.0.1:${started.port}/callback`);
  return url.href;
}

async function exchangeCode(code, verifier) {
  const response = await fetch('/oauth/token', {
    method: 'POST',
    body: new URLSearchParams({ code, code_verifier: verifier }),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(answer.error_description || answer.error || `HTTP ${response.status}`);
  return answer;
}

// hooks: onStatus(text, tone), onSignedIn(user), onEvent(name, detail) for the activity list.
export function createSignIn(hooks) {
  let requestId = null;
  let session = null;

  shell.listen(shell.EVENTS.authStarted, async (started) => {
    if (!started || started.requestId !== requestId) return;
    requestId = null;
    if (started.error) {
      hooks.onEvent('desktop-auth-started', `error: ${started.error}`);
      hooks.onStatus(`The app could not open its sign-in listener (${started.error}).`, 'error');
      return;
    }
    session = { state: started.state, verifier: started.verifier };
    hooks.onEvent('desktop-auth-started', `listening on 127.0.0.1:${started.port}`);
    try {
      await shell.openUrl(authorizeUrl(started));
      hooks.onStatus('Approve the sign-in in your browser, then come back here.', 'pending');
    } catch (error) {
      session = null;
      hooks.onStatus(`Could not open the browser: ${error.message ?? error}`, 'error');
    }
  });

  shell.listen(shell.EVENTS.authCode, async (callback) => {
    if (!session || !callback || callback.state !== session.state) {
      hooks.onEvent('desktop-auth-code', 'ignored: not the current session');
      return;
    }
    const { verifier } = session;
    session = null;
    hooks.onEvent('desktop-auth-code', 'code received');
    hooks.onStatus('Finishing sign-in…', 'pending');
    try {
      const token = await exchangeCode(callback.code, verifier);
      hooks.onSignedIn(token.user);
    } catch (error) {
      hooks.onStatus(`Sign-in failed: ${error.message ?? error}`, 'error');
    }
  });

  return {
    async start() {
      requestId = randomId();
      session = null;
      hooks.onStatus('Opening a sign-in session…', 'pending');
      try {
        await shell.emit(shell.EVENTS.authStart, { requestId });
      } catch (error) {
        requestId = null;
        hooks.onStatus(error.message ?? String(error), 'error');
      }
    },
  };
}
