// The read-only operating-system facts, filled by the shell at start-up. The shell calls
// this function with the facts: { eol, type, platform, family, version, arch, exeExtension }.
(facts) => {
  'use strict';
  if (!window.__WEBSHELL__ || window.__WEBSHELL_OS__) return;
  Object.defineProperty(window, '__WEBSHELL_OS__', { value: Object.freeze({ ...facts }) });
};
