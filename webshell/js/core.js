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
  // document.open() takes every listener off the document and the window, and runs the
  // shell's scripts again in the same window: the interface there stays, and listens again.
  const ATTACH = Symbol.for('webshell.attach');
  if (window.__WEBSHELL__) {
    window.__WEBSHELL__[ATTACH]?.();
    return;
  }
  const doc = document;
  const listen = EventTarget.prototype.addEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const { parse, stringify } = JSON;
  const calls = window.webkit?.messageHandlers?.webshellCall;
  if (!calls) return;
  const post = calls.postMessage.bind(calls);
  const handlers = new Map();
  // What each listener listens for, to listen again when the shell is told anew that this
  // document is shown (it forgot the listeners of a document that went away).
  const subscriptions = new Map();
  let nextId = 1;
  // This document's token, from the bridge's script in its private world; calls made before
  // it arrives, or before the shell hears again of a document back from the cache, wait here.
  let token = null;
  let waiting = [];

  function send(detail, resolve, reject) {
    post(`${token}\n${detail}`).then((text) => {
      const answer = parse(text);
      if (answer.ok) resolve(answer.value);
      else reject(answer.error);
    }, (error) => reject(String(error)));
  }

  function onReady(event) {
    if (typeof event.detail !== 'string') return;
    const again = token !== null;
    token = event.detail;
    if (again) {
      for (const [handler, args] of subscriptions)
        send(stringify({ id: nextId++, cmd: 'plugin:event|listen', args: { ...args, handler } }), () => {}, () => {});
    }
    const queued = waiting ?? [];
    waiting = null;
    queued.forEach((call) => send(...call));
  }

  function onEvent(event) {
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
  }

  function attach() {
    listen.call(doc, 'webshell:ready', onReady);
    listen.call(doc, 'webshell:event', onEvent);
    listen.call(window, 'pageshow', (event) => {
      if (event.persisted) waiting ??= [];
    });
    dispatch.call(doc, new CustomEvent('webshell:hello'));
  }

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
    const args = { event, target: options.target ?? null };
    handlers.set(id, handler);
    try {
      await invoke('plugin:event|listen', { ...args, handler: id });
    } catch (error) {
      handlers.delete(id);
      throw error;
    }
    subscriptions.set(id, args);
    return () => {
      handlers.delete(id);
      subscriptions.delete(id);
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

  const api = {
    invoke,
    listen: addListener,
    once,
    emit: (event, payload = null) => invoke('plugin:event|emit', { event, payload }),
    emitTo: (target, event, payload = null) =>
      invoke('plugin:event|emit_to', { target, event, payload }),
  };
  Object.defineProperty(api, ATTACH, { value: attach });
  Object.defineProperty(window, '__WEBSHELL__', { value: Object.freeze(api), enumerable: false });
  attach();
})();
