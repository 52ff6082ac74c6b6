// Wires the dashboard to the desktop shell (through shell.js) and reports what it sees to the
// demo server, where end-to-end tests read it back from /api/reports.

import * as shell from './shell.js';
import { createSignIn } from './signin.js';

const $ = (id) => document.getElementById(id);

// A page timer that keeps reaching the server shows the page still runs while the window is
// hidden.
const HEARTBEAT_MS = 5000;
const ACTIVITY_ROWS = 12;

function report(kind, detail = {}) {
  fetch('/api/report', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ kind, ...detail }),
  }).catch(() => { /* the report log is a test aid; the page works without it */ });
}

function logActivity(name, detail) {
  const list = $('activity');
  list.querySelector('.empty')?.remove();
  const row = document.createElement('li');
  const time = document.createElement('time');
  time.textContent = new Date().toLocaleTimeString([], { hourCycle: 'h23', hour: '2-digit', minute: '2-digit', second: '2-digit' });
  const label = document.createElement('span');
  label.className = 'name';
  label.textContent = name;
  const text = document.createElement('span');
  text.textContent = detail;
  row.append(time, label, text);
  list.prepend(row);
  while (list.children.length > ACTIVITY_ROWS) list.lastElementChild.remove();
}

function showPaths(listId, paths, emptyText) {
  const list = $(listId);
  list.replaceChildren(...(paths.length ? paths : [emptyText]).map((path) => {
    const item = document.createElement('li');
    item.textContent = path;
    return item;
  }));
}

// Runs a desktop action from a button; failures show in the activity list instead of vanishing.
function onClick(id, name, action) {
  $(id).addEventListener('click', async () => {
    try {
      await action();
    } catch (error) {
      logActivity(name, `failed: ${error.message ?? error}`);
      report('error', { action: name, message: String(error.message ?? error) });
    }
  });
}

// --- header -----------------------------------------------------------------------------

function showToday() {
  const now = new Date();
  $('today').textContent = now.toLocaleDateString('en-GB', { weekday: 'long', day: 'numeric', month: 'long' });
  const hour = now.getHours();
  $('greeting').textContent = hour < 12 ? 'Good morning' : hour < 18 ? 'Good afternoon' : 'Good evening';
}

function showSignedIn(user) {
  $('signin-button').hidden = true;
  $('user-chip').hidden = false;
  $('user-name').textContent = user.name;
  $('user-email').textContent = user.email;
  $('user-avatar').textContent = user.name.split(/\s+/).slice(0, 2).map((w) => w[0]).join('');
  $('greeting').textContent = `${$('greeting').textContent}, ${user.name.split(/\s+/)[0]}`;
  setSignInStatus(`Signed in as ${user.email}.`, 'done');
  logActivity('signed-in', user.email);
  report('signed-in', { user });
}

function setSignInStatus(text, tone) {
  const status = $('signin-status');
  status.textContent = text;
  status.dataset.tone = tone;
}

// --- settings -----------------------------------------------------------------------------

const SETTINGS_KEY = 'orvantis.settings';

function loadSettings() {
  try {
    return { theme: 'system', language: 'en', mentions: true, ...JSON.parse(localStorage.getItem(SETTINGS_KEY) ?? '{}') };
  } catch {
    return { theme: 'system', language: 'en', mentions: true };
  }
}

function applyTheme(theme) {
  const dark = theme === 'dark' || (theme === 'system' && matchMedia('(prefers-color-scheme: dark)').matches);
  document.documentElement.dataset.theme = dark ? 'dark' : 'light';
}

function setUpSettings() {
  const settings = loadSettings();
  const save = () => localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  $('setting-theme').value = settings.theme;
  $('setting-language').value = settings.language;
  $('setting-mentions').checked = settings.mentions;
  applyTheme(settings.theme);
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => applyTheme(settings.theme));

  $('setting-theme').addEventListener('change', (e) => { settings.theme = e.target.value; applyTheme(settings.theme); save(); });
  $('setting-language').addEventListener('change', (e) => { settings.language = e.target.value; save(); });
  $('setting-mentions').addEventListener('change', (e) => { settings.mentions = e.target.checked; save(); });

  const open = () => { $('settings').hidden = false; $('settings-scrim').hidden = false; };
  const close = () => { $('settings').hidden = true; $('settings-scrim').hidden = true; };
  $('settings-button').addEventListener('click', open);
  $('settings-close').addEventListener('click', close);
  $('settings-scrim').addEventListener('click', close);
  document.addEventListener('keydown', (e) => { if (e.key === 'Escape') close(); });

  shell.listen(shell.EVENTS.settings, () => {
    open();
    logActivity(shell.EVENTS.settings, 'settings opened from the menu');
    report('settings-opened');
  });
}

// --- desktop features ---------------------------------------------------------------------

function setUpDesktop() {
  $('runtime').textContent = shell.available ? 'Orvantis desktop' : 'Web browser';
  $('runtime-label').textContent = shell.available ? 'Desktop app' : 'Browser';
  $('runtime-dot').classList.toggle('on', shell.available);
  if (!shell.available) {
    $('browser-banner').textContent = shell.OFF_MESSAGE;
    $('browser-banner').hidden = false;
    for (const button of document.querySelectorAll('.desktop-only')) button.disabled = true;
    setSignInStatus('Sign-in with the browser needs the desktop app.', 'idle');
  }

  onClick('minimize-button', 'minimise', shell.minimizeWindow);
  onClick('maximize-button', 'maximise', shell.toggleMaximizeWindow);
  onClick('close-button', 'close', shell.closeWindow);

  onClick('notify-button', 'notification', async () => {
    await shell.notify('Orvantis', 'Ada mentioned you in “Launch plan”.');
    $('notify-status').textContent = `Sent at ${new Date().toLocaleTimeString()}`;
    logActivity('notification', 'sent');
    report('notification-sent');
  });

  let trayShown = false;
  const showTray = (shown, note) => {
    trayShown = shown;
    $('tray-button').textContent = shown ? 'Remove tray icon' : 'Add tray icon';
    $('tray-status').textContent = note;
  };
  onClick('tray-button', 'tray', async () => {
    if (trayShown) {
      await shell.removeTrayIcon();
      showTray(false, 'Removed.');
      logActivity('tray', 'removed');
      report('tray', { shown: false });
      return;
    }
    try {
      await shell.addTrayIcon();
    } catch (error) {
      showTray(false, String(error.message ?? error));
      throw error;
    }
    showTray(true, 'In the status area. Click it to come back here.');
    logActivity('tray', 'added');
    report('tray', { shown: true });
  });
  shell.listen(shell.EVENTS.tray, (event) => {
    logActivity('tray', `${event.type} at ${event.position.x}, ${event.position.y}`);
    if (event.type === 'Activate') shell.focusWindow().catch(() => {});
  });
  shell.listen(shell.EVENTS.menuItem, (id) => {
    if (id === shell.TRAY_SHOW_ITEM) shell.focusWindow().catch(() => {});
  });

  onClick('open-button', 'file-open', async () => {
    const paths = await shell.openFiles();
    showPaths('paths', paths, 'No file chosen.');
    logActivity('file-open', paths.length ? `${paths.length} chosen` : 'cancelled');
    report('files-chosen', { paths });
  });

  const showLinks = (urls, source) => {
    showPaths('deep-links', urls, 'No link.');
    logActivity(source, urls.join(' ') || 'none');
    report('deep-links', { source, urls });
  };
  onClick('deep-link-button', 'deep-link', async () => showLinks(await shell.currentDeepLinks(), 'get-current'));
  shell.listen(shell.EVENTS.deepLink, (urls) => showLinks(Array.isArray(urls) ? urls : [], shell.EVENTS.deepLink));

  const signIn = createSignIn({
    onStatus: setSignInStatus,
    onSignedIn: showSignedIn,
    onEvent: (name, detail) => { logActivity(name, detail); report('auth-event', { name, detail }); },
  });
  $('signin-button').addEventListener('click', () => signIn.start());
}

async function showPlatform() {
  let platform = 'web';
  if (shell.available) {
    try {
      platform = await shell.platform();
    } catch (error) {
      platform = 'unknown';
      logActivity('platform', `failed: ${error.message ?? error}`);
    }
  }
  $('platform').textContent = platform;
  report('loaded', { inShell: shell.available, platform, userAgent: navigator.userAgent });
}

shell.markDragStrips();
showToday();
setUpSettings();
setUpDesktop();
showPlatform();
let beats = 0;
setInterval(() => report('heartbeat', { beat: ++beats }), HEARTBEAT_MS);
