// navigator.windowControlsOverlay, as installed web apps have it: where the window controls
// float over the page, so that the page keeps its own buttons out from under them. The title
// bar area is the part of the controls' strip that is free: from the controls' right edge to
// the page's right edge, as high as the strip. `visible` is false, and the area empty, while
// the controls are not over the page (full screen, or a window with a title bar of its own).
// The same numbers are the root element's CSS custom properties --titlebar-area-x, -y, -width
// and -height (in px). The shell calls __webshellWindowControls(area) when they change;
// `initial` is what they were when this document started.
((initial) => {
  'use strict';
  if (navigator.windowControlsOverlay) return;
  let area = initial;

  class WindowControlsOverlay extends EventTarget {
    get visible() {
      return area.visible;
    }
    getTitlebarAreaRect() {
      return area.visible ? new DOMRect(area.x, area.y, area.width, area.height) : new DOMRect(0, 0, 0, 0);
    }
  }
  const overlay = new WindowControlsOverlay();
  let handler = null;
  Object.defineProperty(overlay, 'ongeometrychange', {
    get: () => handler,
    set: (value) => {
      if (handler) overlay.removeEventListener('geometrychange', handler);
      handler = typeof value === 'function' ? value : null;
      if (handler) overlay.addEventListener('geometrychange', handler);
    },
  });
  Object.defineProperty(Navigator.prototype, 'windowControlsOverlay', {
    get: () => overlay,
    configurable: true,
    enumerable: true,
  });

  function style() {
    const root = document.documentElement;
    if (!root) return;
    const rect = overlay.getTitlebarAreaRect();
    for (const [name, value] of [['x', rect.x], ['y', rect.y], ['width', rect.width], ['height', rect.height]])
      root.style.setProperty('--titlebar-area-' + name, value + 'px');
  }
  if (document.documentElement) style();
  else document.addEventListener('DOMContentLoaded', style, { once: true });

  Object.defineProperty(window, '__webshellWindowControls', {
    value: (next) => {
      const same = ['visible', 'x', 'y', 'width', 'height'].every((key) => next[key] === area[key]);
      area = next;
      if (same) return;
      style();
      const event = new Event('geometrychange');
      event.titlebarAreaRect = overlay.getTitlebarAreaRect();
      event.visible = area.visible;
      overlay.dispatchEvent(event);
    },
  });
})
