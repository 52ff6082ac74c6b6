// The page's interface to the shell: window.__WEBSHELL__.
//   invoke(command, args)      -> Promise of the command's result; rejected with a text
//   listen(event, handler)     -> Promise of a function that stops listening
//   once(event, handler)       -> the same, for the first event only
//   emit(event, payload)       -> Promise; every listener of that name gets it
//   emitTo(target, event, payload)
// Handlers receive { event, id, payload }. Runs in the page's own world, top frame only,
// before the page's scripts, so it holds its own references to what it uses. Calls and their
// answers travel as DOM events on the document to the bridge's script in its private world,
// which alone can post to the shell (see bridge_world.js).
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
  const Event = CustomEvent;
  const handlers = new Map();
  // Calls sent and not yet answered, by id.
  const pending = new Map();
  // What each listener listens for, to listen again when the shell is told anew that this
  // document is shown (it forgot the listeners of a document that went away).
  const subscriptions = new Map();
  let nextId = 1;
  // This document's token, from the bridge's script in its private world; calls made before
  // it arrives, or before the shell hears again of a document back from the cache, wait here.
  let token = null;
  let waiting = [];

  // `call` is the JSON text of {id, cmd, args}, `id` its id.
  function send([id, call, resolve, reject]) {
    pending.set(id, [resolve, reject]);
    dispatch.call(doc, new Event('webshell:call', { detail: `${id}\n${token}\n${call}` }));
  }

  function onReply(event) {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const cut = text.indexOf('\n');
    const id = Number(text.slice(0, cut));
    const waiter = pending.get(id);
    if (!waiter) return;
    pending.delete(id);
    const [resolve, reject] = waiter;
    if (text[cut + 1] !== 'r') return reject(text.slice(cut + 2));
    try {
      const answer = parse(text.slice(cut + 2));
      if (answer.ok) resolve(answer.value);
      else reject(answer.error);
    } catch (error) {
      reject(String(error));
    }
  }

  function onReady(event) {
    if (typeof event.detail !== 'string') return;
    const again = token !== null;
    token = event.detail;
    if (again) {
      for (const [handler, args] of subscriptions) {
        const id = nextId++;
        send([id, stringify({ id, cmd: 'plugin:event|listen', args: { ...args, handler } }), () => {}, () => {}]);
      }
    }
    const queued = waiting ?? [];
    waiting = null;
    queued.forEach(send);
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
    listen.call(doc, 'webshell:reply', onReply);
    listen.call(window, 'pageshow', (event) => {
      if (event.persisted) waiting ??= [];
    });
    dispatch.call(doc, new CustomEvent('webshell:hello'));
  }

  function invoke(cmd, args = {}) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      let call;
      try {
        call = stringify({ id, cmd, args });
      } catch (error) {
        reject(String(error));
        return;
      }
      if (waiting) waiting.push([id, call, resolve, reject]);
      else send([id, call, resolve, reject]);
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
