// window.webshell.notification: the notification facility's global object.
(() => {
  'use strict';
  const api = window.__WEBSHELL__ && window.webshell;
  if (!api || api.notification) return;
  const call = api.invoke;
  const ops = {
    notify: (options) => call('plugin:notification|notify', { options }),
    batch: (notifications) => call('plugin:notification|batch', { notifications }),
    isPermissionGranted: () => call('plugin:notification|is_permission_granted'),
    requestPermission: () => call('plugin:notification|request_permission'),
    permissionState: () => call('plugin:notification|permission_state'),
    checkPermissions: () => call('plugin:notification|check_permissions'),
    // Closes notifications this application showed, by the ids notify resolved with; all of
    // them when no ids are given.
    removeActive: (ids) => call('plugin:notification|remove_active', ids === undefined ? {} : { notifications: ids }),
    // A click on one of them: the handler gets {id, actionId}.
    onAction: (handler) => api.event.listen('notification://actionPerformed', ({ payload }) => handler(payload)),
    // One of them closed: the handler gets {id, reason}.
    onClosed: (handler) => api.event.listen('notification://closed', ({ payload }) => handler(payload)),
  };
  // Not supported on Linux; they answer with a rejection that says so.
  for (const [name, command] of Object.entries({
    createChannel: 'create_channel',
    removeChannel: 'delete_channel',
    channels: 'list_channels',
    registerActionTypes: 'register_action_types',
    pending: 'get_pending',
    cancel: 'cancel',
    active: 'get_active',
  })) {
    ops[name] = (args = {}) => call(`plugin:notification|${command}`, args);
  }
  Object.defineProperty(api, 'notification', { enumerable: true, value: Object.freeze(ops) });
})();
