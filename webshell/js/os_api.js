// window.webshell.os: the OS-information facility's global object, with the facts of
// window.__WEBSHELL_OS__ and the queries.
(() => {
  'use strict';
  const api = window.__WEBSHELL__ && window.webshell;
  if (!api || api.os) return;
  const call = api.invoke;
  Object.defineProperty(api, 'os', {
    enumerable: true,
    value: Object.freeze({
      facts: window.__WEBSHELL_OS__ ?? null,
      platform: () => call('plugin:os|platform'),
      locale: () => call('plugin:os|locale'),
      hostname: () => call('plugin:os|hostname'),
    }),
  });
})();
