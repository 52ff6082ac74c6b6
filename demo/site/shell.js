// The one place where the dashboard talks to the desktop shell.
//
// Inside the shell, the page gets a global bridge object with invoke(command, args) -> Promise,
// listen(event, handler) (the handler gets { event, id, payload }) and emit(event, payload).
// In a plain browser the object is absent: every desktop feature reports itself as off and
// the page keeps working without it.
// Command wire names, argument shapes and the global's name all live here, so that aligning
// the page with the shell touches this file only.

const bridge = typeof window.__WEBSHELL__ === 'object' && window.__WEBSHELL__ !== null
  ? window.__WEBSHELL__
  : null;

export const available = bridge !== null && typeof bridge.invoke === 'function';

export const OFF_MESSAGE = 'Running in a browser: desktop features are off';

export const EVENTS = Object.freeze({
  authStart: 'desktop-auth-start',
  authStarted: 'desktop-auth-started',
  authCode: 'desktop-auth-code',
  settings: 'menu://settings',
  deepLink: 'deep-link://new-url',
  tray: 'webshell://tray-event',
  menuItem: 'webshell://menu-event',
});

export const TRAY_ID = 'orvantis-tray';
export const TRAY_SHOW_ITEM = 'orvantis-tray-show';

// Attribute that makes an element a drag area of the window (its whole subtree, with
// "deep"); the shell's drag script looks for it.
const DRAG_REGION_ATTRIBUTE = 'data-webshell-drag-region';
const MAIN_WINDOW = 'main';

function invoke(command, args) {
  if (!available) return Promise.reject(new Error(OFF_MESSAGE));
  return bridge.invoke(command, args);
}

// Subscribes to an event from the shell; the handler receives the event's payload.
// Returns a function that ends the subscription (a no-op in a browser).
export function listen(event, handler) {
  if (!available) return () => {};
  // The shell hands listeners { event, id, payload }; the page only needs the payload.
  const ended = Promise.resolve(bridge.listen(event, (message) => handler(message.payload)));
  return () => {
    ended.then((unlisten) => { if (typeof unlisten === 'function') unlisten(); });
  };
}

export function emit(event, payload) {
  if (!available) return Promise.reject(new Error(OFF_MESSAGE));
  return Promise.resolve(bridge.emit(event, payload));
}

export const platform = () => invoke('plugin:os|platform');

export const openUrl = (url) => invoke('plugin:opener|open_url', { url });

export const notify = (title, body) =>
  invoke('plugin:notification|notify', { options: { title, body } });

// Resolves with the chosen paths (possibly none) whatever shape the dialog answers with.
export async function openFiles() {
  const chosen = await invoke('plugin:dialog|open', { options: { multiple: true, directory: false } });
  if (chosen === null || chosen === undefined) return [];
  return Array.isArray(chosen) ? chosen : [chosen];
}

export async function currentDeepLinks() {
  const urls = await invoke('plugin:deep-link|get_current');
  return Array.isArray(urls) ? urls : [];
}

// A round badge in the brand colour, drawn here as RGBA pixels so no file is needed.
function trayPixels(size = 22) {
  const rgba = [];
  const middle = (size - 1) / 2;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const inside = Math.hypot(x - middle, y - middle) <= size / 2 - 1;
      rgba.push(0x3b, 0x5b, 0xfd, inside ? 255 : 0);
    }
  }
  return { rgba, size };
}

// Puts the app's icon into the desktop's status area, with a menu to bring the window
// back. Rejects where the desktop has no status area.
export async function addTrayIcon() {
  const { rgba, size } = trayPixels();
  const icon = await invoke('plugin:image|new', { rgba, width: size, height: size });
  const [item] = await invoke('plugin:menu|new', { kind: 'MenuItem', options: { id: TRAY_SHOW_ITEM, text: 'Show Orvantis' } });
  const [quit] = await invoke('plugin:menu|new', { kind: 'Predefined', options: { item: 'Quit' } });
  const [menu] = await invoke('plugin:menu|new', { kind: 'Menu', options: { items: [item, quit] } });
  try {
    return await invoke('plugin:tray|new', {
      options: { id: TRAY_ID, icon, menu, title: 'Orvantis', tooltip: 'Orvantis', menuOnLeftClick: false },
    });
  } finally {
    // The tray keeps what it shows; the page needs none of these ids any more.
    for (const rid of [icon, item, quit, menu]) invoke('plugin:resources|close', { rid }).catch(() => {});
  }
}

// Resolves with whether there was a tray icon to remove.
export const removeTrayIcon = () => invoke('plugin:tray|remove_by_id', { id: TRAY_ID });

export const focusWindow = () => invoke('plugin:window|set_focus', { label: MAIN_WINDOW });

export const minimizeWindow = () => invoke('plugin:window|minimize', { label: MAIN_WINDOW });
export const toggleMaximizeWindow = () => invoke('plugin:window|toggle_maximize', { label: MAIN_WINDOW });
export const closeWindow = () => invoke('plugin:window|close', { label: MAIN_WINDOW });

// Marks the page's title strips as drag areas, so the window can be moved by them.
export function markDragStrips(root = document) {
  for (const strip of root.querySelectorAll('[data-drag-strip]')) {
    strip.setAttribute(DRAG_REGION_ATTRIBUTE, 'deep');
  }
}
