// window.webshell.opener: the opener facility's global object.
(() => {
  'use strict';
  const api = window.__WEBSHELL__ && window.webshell;
  if (!api || api.opener) return;
  const call = api.invoke;
  Object.defineProperty(api, 'opener', {
    enumerable: true,
    value: Object.freeze({
      openUrl: (url, withProgram) => call('plugin:opener|open_url', { url: String(url), with: withProgram ?? null }),
      openPath: (path, withProgram) => call('plugin:opener|open_path', { path, with: withProgram ?? null }),
      revealItemInDir: (path) => call('plugin:opener|reveal_item_in_dir', { path }),
    }),
  });
})();
