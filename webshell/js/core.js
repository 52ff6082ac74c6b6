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
  const listen = EventTarget.prototype.addEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const { parse, stringify } = JSON;
  const calls = window.webkit?.messageHandlers?.webshellCall;
  if (!calls) return;
  const post = calls.postMessage.bind(calls);
  const handlers = new Map();
  let nextId = 1;
  // This document's token, from the bridge's script in its private world; calls made before
  // it arrives wait here.
  let token = null;
  let waiting = [];

  function send(detail, resolve, reject) {
    post(`${token}\n${detail}`).then((text) => {
      const answer = parse(text);
      if (answer.ok) resolve(answer.value);
      else reject(answer.error);
    }, (error) => reject(String(error)));
  }

  listen.call(doc, 'webshell:ready', (event) => {
    if (token !== null || typeof event.detail !== 'string') return;
    token = event.detail;
    const queued = waiting;
    waiting = null;
    queued.forEach((call) => send(...call));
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
      let detail;
      try {
        detail = stringify({ id: nextId++, cmd, args });
      } catch (error) {
        reject(String(error));
        return;
      }
      if (waiting) waiting.push([detail, resolve, reject]);
      else send(detail, resolve, reject);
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
