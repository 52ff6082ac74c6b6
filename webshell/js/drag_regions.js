// Elements with the attribute data-webshell-drag-region move the window when pressed, and
// zoom it on a double click. "deep" makes the whole subtree a drag area, "" or "true" only
// the element itself, "false" none; clickable elements never start a drag.
(() => {
  'use strict';
  const shell = window.__WEBSHELL__;
  if (!shell) return;
  const ATTRIBUTE = 'data-webshell-drag-region';
  const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
  const clickableRoles = new Set([
    'button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option',
  ]);

  function clickable(el) {
    return (
      clickableTags.has(el.tagName?.toUpperCase()) ||
      el.isContentEditable ||
      (el.tabIndex !== undefined && el.tabIndex !== -1) ||
      clickableRoles.has(el.getAttribute('role'))
    );
  }

  function inDragArea(event) {
    const path = event.composedPath();
    for (let i = 0; i < path.length; i++) {
      const el = path[i];
      if (!(el instanceof Element)) continue;
      const value = el.getAttribute(ATTRIBUTE);
      if (value === null) {
        if (clickable(el)) return false;
        continue;
      }
      if (value === 'false') return false;
      if (value === 'deep') return true;
      if ((value === '' || value === 'true') && i === 0) return true;
    }
    return false;
  }

  let secondPress = null;
  window.addEventListener(
    'mousedown',
    (event) => {
      if (event.button !== 0 || !inDragArea(event)) return;
      if (event.detail === 2) {
        secondPress = { x: event.clientX, y: event.clientY };
        return;
      }
      secondPress = null;
      event.preventDefault();
      event.stopImmediatePropagation();
      shell.invoke('plugin:window|start_dragging').catch(() => {});
    },
    true,
  );
  window.addEventListener(
    'mouseup',
    (event) => {
      const press = secondPress;
      secondPress = null;
      if (event.button !== 0 || event.detail !== 2 || !press) return;
      if (press.x !== event.clientX || press.y !== event.clientY || !inDragArea(event)) return;
      shell.invoke('plugin:window|internal_toggle_maximize').catch(() => {});
    },
    true,
  );
})();
