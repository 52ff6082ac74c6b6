// The shell's side of the bridge inside the page. Runs in a private script world of the
// top frame only: the page's own scripts cannot see or change anything defined here, and
// frames of other origins cannot reach the top document that carries the calls.
//
// Calls arrive as "webshell:call" DOM events on the top document (detail: JSON text
// {id, cmd, args}); each goes to the shell as three lines, this document's token, its
// address and the call as the page wrote it, and
// the answer comes back as a "webshell:reply" event (detail: JSON {id, ok, value|error}).
// Events for the page arrive through __webshellDeliver() and leave as "webshell:event" DOM
// events.
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.webshell;
  const doc = document;
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  // Identifies this document: events for listeners of an earlier document are dropped.
  const token = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

  const reply = (detail) => doc.dispatchEvent(new CustomEvent('webshell:reply', { detail }));

  doc.addEventListener('webshell:call', (event) => {
    const call = event.detail;
    if (typeof call !== 'string') return;
    handler.postMessage(`${token}\n${location.href}\n${call}`).then(reply, (error) => {
      // Only a message the shell could not read ends here; its id is found for the answer.
      let id;
      try {
        id = JSON.parse(call).id;
      } catch {
        return;
      }
      reply(JSON.stringify({ id, ok: false, error: String(error) }));
    });
  });

  globalThis.__webshellDeliver = (target, detail) => {
    if (target === token) doc.dispatchEvent(new CustomEvent('webshell:event', { detail }));
  };

  // The page's interface may have started before or after this script: it says hello when
  // it starts, and holds its calls until it hears that the bridge is ready.
  const ready = () => doc.dispatchEvent(new CustomEvent('webshell:ready'));
  doc.addEventListener('webshell:hello', ready);
  ready();
})();
