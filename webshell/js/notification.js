// The page's Notification API, shown through the desktop's notification service.
(() => {
  'use strict';
  const shell = window.__WEBSHELL__;
  if (!shell) return;
  let permission = 'default';
  const fromAnswer = (answer) =>
    answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;

  // A copy carries the title, so the page's own options object is left as it was.
  function Notification(title, options) {
    const sent = Object.freeze({ ...(options ?? {}), title });
    shell.invoke('plugin:notification|notify', { options: sent }).catch(() => {});
  }
  Object.defineProperty(Notification, 'permission', {
    enumerable: true,
    get: () => permission,
    set: () => {
      throw new Error('Readonly property');
    },
  });
  Notification.requestPermission = async () => {
    const answer = await shell.invoke('plugin:notification|request_permission');
    permission = fromAnswer(answer);
    return answer;
  };
  window.Notification = Notification;

  shell.invoke('plugin:notification|is_permission_granted').then(
    (granted) => {
      permission = granted === true ? 'granted' : granted === false ? 'denied' : 'default';
    },
    () => {},
  );
})();
