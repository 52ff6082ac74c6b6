// window.webshell.tray: icons in the desktop's status area. A tray icon is a resource like
// images and menus: `new` resolves with [rid, id] once the status area shows it, and
// window.webshell.resources.close(rid) or removeById(id) takes it away.
(() => {
  'use strict';
  const shell = window.__WEBSHELL__;
  const api = shell && window.webshell;
  if (!api || api.tray) return;
  const call = api.invoke;
  const ops = {
    // options: {id, icon (an image rid), menu (a menu rid), title, tooltip, menuOnLeftClick}
    new: (options) => call('plugin:tray|new', { options: options ?? {} }),
    getById: (id) => call('plugin:tray|get_by_id', { id }),
    removeById: (id) => call('plugin:tray|remove_by_id', { id }),
    setIcon: (rid, icon) => call('plugin:tray|set_icon', { rid, icon: icon ?? null }),
    setIconAsTemplate: (rid, asTemplate) => call('plugin:tray|set_icon_as_template', { rid, asTemplate }),
    setIconWithAsTemplate: (rid, icon, asTemplate) =>
      call('plugin:tray|set_icon_with_as_template', { rid, icon: icon ?? null, asTemplate }),
    setMenu: (rid, menu) => call('plugin:tray|set_menu', { rid, menu: menu ?? null }),
    setTitle: (rid, title) => call('plugin:tray|set_title', { rid, title: title ?? null }),
    setTooltip: (rid, tooltip) => call('plugin:tray|set_tooltip', { rid, tooltip: tooltip ?? null }),
    setVisible: (rid, visible) => call('plugin:tray|set_visible', { rid, visible }),
    setShowMenuOnLeftClick: (rid, onLeft) => call('plugin:tray|set_show_menu_on_left_click', { rid, onLeft }),
    setTempDirPath: (rid, path) => call('plugin:tray|set_temp_dir_path', { rid, path: path ?? null }),
    // Clicks on the icons: the handler gets {id, rid, type, position}. Items of a tray's
    // menu are heard through window.webshell.menu.onActivated.
    onEvent: (handler) => shell.listen('webshell://tray-event', ({ payload }) => handler(payload)),
  };
  Object.defineProperty(api, 'tray', { enumerable: true, value: Object.freeze(ops) });
})();
