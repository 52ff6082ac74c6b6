// window.webshell.dialog: the dialog facility's global object.
(() => {
  'use strict';
  const api = window.__WEBSHELL__ && window.webshell;
  if (!api || api.dialog) return;
  const call = api.invoke;
  Object.defineProperty(api, 'dialog', {
    enumerable: true,
    value: Object.freeze({
      open: (options = {}) => call('plugin:dialog|open', options),
      save: (options = {}) => call('plugin:dialog|save', options),
      message: (message, options = {}) => call('plugin:dialog|message', { ...options, message: String(message) }),
      confirm: (message, options = {}) => call('plugin:dialog|confirm', { ...options, message: String(message) }),
    }),
  });
})();
