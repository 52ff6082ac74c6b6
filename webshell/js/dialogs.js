// alert() and confirm() as native dialogs. alert does not wait; confirm returns a promise
// of the answer (rejected with the shell's text when the dialog is refused).
(() => {
  'use strict';
  const shell = window.__WEBSHELL__;
  if (!shell) return;
  const text = (message) => (message === undefined ? '' : String(message));

  window.alert = (message) => {
    shell.invoke('plugin:dialog|message', { message: text(message) }).catch(() => {});
  };
  window.confirm = (message) => shell.invoke('plugin:dialog|confirm', { message: text(message) });
})();
