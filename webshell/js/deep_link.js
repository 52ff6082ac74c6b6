// The page's side of the application's own links: window.__WEBSHELL_DEEP_LINK__.
//   getCurrent()        -> Promise of the addresses of the latest link request, or null
//   onOpenUrl(handler)  -> Promise of a function that stops listening; handler(urls) for
//                          every later request
(() => {
  'use strict';
  const shell = window.__WEBSHELL__;
  if (!shell || window.__WEBSHELL_DEEP_LINK__) return;
  const api = Object.freeze({
    getCurrent: () => shell.invoke('plugin:deep-link|get_current'),
    onOpenUrl: (handler) => shell.listen('deep-link://new-url', (message) => handler(message.payload)),
  });
  Object.defineProperty(window, '__WEBSHELL_DEEP_LINK__', { value: api, enumerable: false });
})();
