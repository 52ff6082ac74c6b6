// window.webshell.deepLink: the deep-link facility's global object.
//   getCurrent()        -> Promise of the addresses of the latest link request, or null
//   onOpenUrl(handler)  -> Promise of a function that stops listening; handler(urls) for
//                          every later request
(() => {
  'use strict';
  const api = window.__WEBSHELL__ && window.webshell;
  if (!api || api.deepLink) return;
  const call = api.invoke;
  const listen = api.event.listen;
  Object.defineProperty(api, 'deepLink', {
    enumerable: true,
    value: Object.freeze({
      getCurrent: () => call('plugin:deep-link|get_current'),
      onOpenUrl: (handler) => listen('deep-link://new-url', (message) => handler(message.payload)),
    }),
  });
})();
