// The page's interface to the shell: window.__WEBSHELL__.
//   invoke(command, args)      -> Promise of the command's result; rejected with a text
//   listen(event, handler)     -> Promise of a function that stops listening
//   once(event, handler)       -> the same, for the first event only
//   emit(event, payload)       -> Promise; every listener of that name gets it
//   emitTo(target, event, payload)
// Handlers receive { event, id, payload }. Runs in the page's own world, top frame only,
// before the page's scripts, so it holds its own references to what it uses.
(() => {
  'use strict';
  if (window.__WEBSHELL__) return;
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const { parse, stringify } = JSON;
  const pending = new Map();
  const handlers = new Map();
  let nextId = 1;
  // Calls wait here until the bridge's script in its private world has started.
  let waiting = [];
  const send = (detail) => dispatch.call(doc, new CustomEvent('webshell:call', { detail }));

  listen.call(doc, 'webshell:ready', () => {
    if (!waiting) return;
    const queued = waiting;
    waiting = null;
    queued.forEach(send);
  });

  listen.call(doc, 'webshell:reply', (event) => {
    let answer;
    try {
      answer = parse(event.detail);
    } catch {
      return;
    }
    const call = pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (answer.ok) call.resolve(answer.value);
    else call.reject(answer.error);
  });

  listen.call(doc, 'webshell:event', (event) => {
    const message = parse(event.detail);
    for (const id of message.handlers) {
      const handler = handlers.get(id);
      if (!handler) continue;
      try {
        handler({ event: message.event, id, payload: message.payload });
      } catch (error) {
        console.error(error);
      }
    }
  });

  function invoke(cmd, args = {}) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      let detail;
      try {
        detail = stringify({ id, cmd, args });
      } catch (error) {
        pending.delete(id);
        reject(String(error));
        return;
      }
      if (waiting) waiting.push(detail);
      else send(detail);
    });
  }

  async function addListener(event, handler, options = {}) {
    const id = nextId++;
    handlers.set(id, handler);
    try {
      await invoke('plugin:event|listen', { event, handler: id, target: options.target ?? null });
    } catch (error) {
      handlers.delete(id);
      throw error;
    }
    return () => {
      handlers.delete(id);
      return invoke('plugin:event|unlisten', { event, handler: id });
    };
  }

  async function once(event, handler, options) {
    const stop = await addListener(
      event,
      (message) => {
        stop();
        handler(message);
      },
      options,
    );
    return stop;
  }

  const api = Object.freeze({
    invoke,
    listen: addListener,
    once,
    emit: (event, payload = null) => invoke('plugin:event|emit', { event, payload }),
    emitTo: (target, event, payload = null) =>
      invoke('plugin:event|emit_to', { target, event, payload }),
  });
  Object.defineProperty(window, '__WEBSHELL__', { value: api, enumerable: false });
  dispatch.call(doc, new CustomEvent('webshell:hello'));
})();
