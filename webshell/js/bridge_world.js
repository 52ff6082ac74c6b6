// The shell's side of the bridge inside the page. Runs in a private script world of the
// top frame only: the page's own scripts cannot see or change anything defined here, and
// frames of other origins cannot reach the top document.
//
// It tells the shell the document's address and a random token, then hands the token to
// the page's interface as a "webshell:ready" DOM event on the top document. The shell's call
// handler exists in this world alone, so no script of the page's world, in this document or
// in any frame, can post to the shell: the page's interface hands each call over as a
// "webshell:call" DOM event on the top document ("<id>\n<token>\n<call>"), this script posts
// it, and the answer goes back as a "webshell:reply" event ("<id>\n" then "r" and the
// shell's reply, or "e" and why the message was not taken). The token is the shell's proof
// that a call comes from this document. Events for the page arrive through
// __webshellDeliver() and leave as "webshell:event" DOM events.
//
// The shell is told again whenever this document is shown anew without a fresh start of its
// scripts: brought back from the back/forward cache, or rewritten by document.open(), which
// runs this script once more in the same window. The token belongs to the window's scripts,
// so it stays the same; the address is read again, so a page of another origin restored from
// the cache is still refused.
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.webshell;
  const calls = window.webkit.messageHandlers.webshellCall;
  const doc = document;
  const newToken = () => {
    const bytes = crypto.getRandomValues(new Uint8Array(16));
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  };
  globalThis.__webshellToken ??= newToken();
  const token = globalThis.__webshellToken;

  globalThis.__webshellDeliver = (target, detail) => {
    if (target === token) doc.dispatchEvent(new CustomEvent('webshell:event', { detail }));
  };

  // The page's interface may have started before or after this script: it says hello when
  // it starts, and holds its calls until it hears the token.
  let known = false;
  const ready = () => {
    if (known) doc.dispatchEvent(new CustomEvent('webshell:ready', { detail: token }));
  };
  const report = () => {
    known = false;
    handler.postMessage(`${token}\n${location.href}`).then(
      () => {
        known = true;
        ready();
      },
      (error) => console.error('the shell did not take this page:', String(error)),
    );
  };
  doc.addEventListener('webshell:hello', ready);
  const answer = (id, kind, text) =>
    doc.dispatchEvent(new CustomEvent('webshell:reply', { detail: `${id}\n${kind}${text}` }));
  doc.addEventListener('webshell:call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    // The page's own number for the call: a few digits before the first line break.
    const cut = text.indexOf('\n');
    if (cut < 1 || cut > 20) return;
    const id = text.slice(0, cut);
    calls.postMessage(text.slice(cut + 1)).then(
      (reply) => answer(id, 'r', reply),
      (error) => answer(id, 'e', String(error)),
    );
  });
  window.addEventListener('pageshow', (event) => {
    if (event.persisted) report();
  });
  report();
})();
