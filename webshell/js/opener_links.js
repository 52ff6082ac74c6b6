// Opens links in the system browser instead of the window: a click on a link whose target
// is "_blank", or a Control- or Shift-click on any link, to an http, https, mailto or tel
// address. The shell decides whether the address may be opened; a refusal is silent.
(() => {
  'use strict';
  const shell = window.__WEBSHELL__;
  if (!shell) return;
  const external = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  const text = (value) => (typeof value === 'string' ? value : value?.baseVal); // SVG links

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node.nodeName?.toUpperCase() === 'A');
    const href = link && text(link.href);
    if (!href) return;
    if (text(link.target) !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(href, document.baseURI);
    } catch {
      return;
    }
    if (!external.has(url.protocol)) return;
    event.preventDefault();
    shell.invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });
})();
