// The global script interface: window.webshell, one object per service of the shell, on
// top of window.__WEBSHELL__. Every call goes through the same permission check as a
// direct invoke. Facilities add their own objects to window.webshell after this runs.
(() => {
  'use strict';
  const shell = window.__WEBSHELL__;
  if (!shell || window.webshell) return;
  const call = shell.invoke;
  const on = (label) => (label === undefined ? {} : { label });

  const windowOps = {};
  for (const [name, command] of Object.entries({
    close: 'close',
    minimize: 'minimize',
    setFocus: 'set_focus',
    toggleMaximize: 'toggle_maximize',
    startDragging: 'start_dragging',
    title: 'title',
    theme: 'theme',
    scaleFactor: 'scale_factor',
    innerSize: 'inner_size',
    outerSize: 'outer_size',
    innerPosition: 'inner_position',
    outerPosition: 'outer_position',
    isVisible: 'is_visible',
    isFocused: 'is_focused',
    isMaximized: 'is_maximized',
    isMinimized: 'is_minimized',
    isFullscreen: 'is_fullscreen',
    isResizable: 'is_resizable',
    isMaximizable: 'is_maximizable',
    isMinimizable: 'is_minimizable',
    isClosable: 'is_closable',
    isDecorated: 'is_decorated',
    isEnabled: 'is_enabled',
    isAlwaysOnTop: 'is_always_on_top',
    currentMonitor: 'current_monitor',
    primaryMonitor: 'primary_monitor',
    availableMonitors: 'available_monitors',
    cursorPosition: 'cursor_position',
    activityName: 'activity_name',
    sceneIdentifier: 'scene_identifier',
  })) {
    windowOps[name] = (label) => call(`plugin:window|${command}`, on(label));
  }
  windowOps.monitorFromPoint = (x, y, label) => call('plugin:window|monitor_from_point', { ...on(label), x, y });
  windowOps.getAll = () => call('plugin:window|get_all_windows');
  // Refused by this application's permissions; offered so that the refusal is the answer.
  windowOps.setTitle = (title, label) => call('plugin:window|set_title', { ...on(label), title });
  windowOps.setSize = (size, label) => call('plugin:window|set_size', { ...on(label), ...size });
  windowOps.setPosition = (position, label) => call('plugin:window|set_position', { ...on(label), ...position });

  const api = {
    invoke: call,
    event: Object.freeze({ listen: shell.listen, once: shell.once, emit: shell.emit, emitTo: shell.emitTo }),
    app: Object.freeze({
      name: () => call('plugin:app|name'),
      version: () => call('plugin:app|version'),
      identifier: () => call('plugin:app|identifier'),
      webshellVersion: () => call('plugin:app|webshell_version'),
      bundleType: () => call('plugin:app|bundle_type'),
      supportsMultipleWindows: () => call('plugin:app|supports_multiple_windows'),
    }),
    window: Object.freeze(windowOps),
    webview: Object.freeze({
      getAll: () => call('plugin:webview|get_all_webviews'),
      size: (label) => call('plugin:webview|webview_size', on(label)),
      position: (label) => call('plugin:webview|webview_position', on(label)),
      toggleDevtools: (label) => call('plugin:webview|internal_toggle_devtools', on(label)),
    }),
    path: Object.freeze({
      join: (...paths) => call('plugin:path|join', { paths }),
      resolve: (...paths) => call('plugin:path|resolve', { paths }),
      normalize: (path) => call('plugin:path|normalize', { path }),
      dirname: (path) => call('plugin:path|dirname', { path }),
      basename: (path, ext) => call('plugin:path|basename', { path, ext: ext ?? null }),
      extname: (path) => call('plugin:path|extname', { path }),
      isAbsolute: (path) => call('plugin:path|is_absolute', { path }),
      directory: (directory, path) => call('plugin:path|resolve_directory', { directory, path: path ?? null }),
    }),
    // Images and menus live on the native side under resource ids until closed.
    resources: Object.freeze({ close: (rid) => call('plugin:resources|close', { rid }) }),
    image: Object.freeze({
      new: (rgba, width, height) => call('plugin:image|new', { rgba: Array.from(rgba), width, height }),
      fromBytes: (bytes) => call('plugin:image|from_bytes', { bytes: Array.from(bytes) }),
      fromPath: (path) => call('plugin:image|from_path', { path }),
      rgba: (rid) => call('plugin:image|rgba', { rid }),
      size: (rid) => call('plugin:image|size', { rid }),
    }),
    menu: Object.freeze({
      new: (kind, options) => call('plugin:menu|new', { kind, options: options ?? {} }),
      createDefault: () => call('plugin:menu|create_default'),
      append: (rid, items) => call('plugin:menu|append', { rid, items }),
      prepend: (rid, items) => call('plugin:menu|prepend', { rid, items }),
      insert: (rid, items, position) => call('plugin:menu|insert', { rid, items, position }),
      remove: (rid, item) => call('plugin:menu|remove', { rid, item }),
      removeAt: (rid, position) => call('plugin:menu|remove_at', { rid, position }),
      items: (rid) => call('plugin:menu|items', { rid }),
      get: (rid, id) => call('plugin:menu|get', { rid, id }),
      text: (rid) => call('plugin:menu|text', { rid }),
      setText: (rid, text) => call('plugin:menu|set_text', { rid, text }),
      isEnabled: (rid) => call('plugin:menu|is_enabled', { rid }),
      setEnabled: (rid, enabled) => call('plugin:menu|set_enabled', { rid, enabled }),
      isChecked: (rid) => call('plugin:menu|is_checked', { rid }),
      setChecked: (rid, checked) => call('plugin:menu|set_checked', { rid, checked }),
      setAccelerator: (rid, accelerator) => call('plugin:menu|set_accelerator', { rid, accelerator: accelerator ?? null }),
      setIcon: (rid, icon) => call('plugin:menu|set_icon', { rid, icon: icon ?? null }),
      popup: (rid, at, window) => call('plugin:menu|popup', { rid, at: at ?? null, window: window ?? null }),
      setAsAppMenu: (rid) => call('plugin:menu|set_as_app_menu', { rid }),
      setAsWindowMenu: (rid, window) => call('plugin:menu|set_as_window_menu', { rid, window: window ?? null }),
      setAsHelpMenuForNSApp: (rid) => call('plugin:menu|set_as_help_menu_for_nsapp', { rid }),
      setAsWindowsMenuForNSApp: (rid) => call('plugin:menu|set_as_windows_menu_for_nsapp', { rid }),
      // The page's own items, when chosen: the handler gets the item's id.
      onActivated: (handler) => shell.listen('webshell://menu-event', ({ payload }) => handler(payload)),
    }),
  };
  Object.defineProperty(window, 'webshell', { value: api, enumerable: false });
})();
