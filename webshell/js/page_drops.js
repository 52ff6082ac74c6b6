// A drag from another program, as a browser hands it to the page. The shell takes every drop
// itself, before the engine: the engine would load a dropped link in place of the app and
// gives the page no dropped files. Here the page gets dragenter, dragover and dragleave while
// the drag moves, and drop with the dropped files as File objects, on the element under the
// pointer: in the top document or a frame of its origin, never in a frame of another. A drop
// the page does not take does what a browser does inside a page (files into a file field,
// text into an editable field) and never loads anything. Runs in the shell's private world,
// so the page cannot change what it uses; the shell calls webshellDrops.move, leave and drop.
(() => {
  'use strict';
  if (globalThis.webshellDrops) return;

  let over = null;  // the element the drag is over, and the point in its document

  // The element under the point (x, y) of the top document's viewport, through open shadow
  // roots and frames of the top document's origin; null over a frame that is not.
  function hit(x, y) {
    let doc = document;
    for (;;) {
      let el = doc.elementFromPoint(x, y);
      if (!el) return { el: doc.documentElement, x, y };
      while (el.shadowRoot) {
        const inner = el.shadowRoot.elementFromPoint(x, y);
        if (!inner || inner === el) break;
        el = inner;
      }
      if (el.tagName !== 'IFRAME' && el.tagName !== 'FRAME') return { el, x, y };
      let inner = null;
      try {
        inner = el.contentDocument;
      } catch {
        inner = null;
      }
      if (!inner) return null;
      const box = el.getBoundingClientRect();
      x -= box.left + el.clientLeft;
      y -= box.top + el.clientTop;
      doc = inner;
    }
  }

  function transfer(files, texts) {
    const data = new DataTransfer();
    for (const file of files) data.items.add(file);
    for (const [type, value] of texts) data.setData(type, value);
    data.effectAllowed = 'copy';
    data.dropEffect = 'copy';
    return data;
  }

  // Fires `type` at the target; true when the page cancelled it (took the drag or the drop).
  function fire(type, target, data) {
    const view = target.el.ownerDocument.defaultView;
    const event = new DragEvent(type, {
      bubbles: true,
      cancelable: type !== 'dragleave',
      composed: true,
      view,
      clientX: target.x,
      clientY: target.y,
      screenX: view.screenX + target.x,
      screenY: view.screenY + target.y,
      dataTransfer: data,
    });
    return !target.el.dispatchEvent(event);
  }

  // While the drag moves, the page learns what kinds it holds, not the data: a file is an
  // empty stand-in, a text an empty string.
  function preview(kinds) {
    const files = kinds.includes('Files') ? [new File([], '')] : [];
    return transfer(files, kinds.filter((kind) => kind !== 'Files').map((kind) => [kind, '']));
  }

  function move(x, y, kinds) {
    const target = hit(x, y);
    const data = preview(kinds);
    if (over && (!target || target.el !== over.el)) fire('dragleave', over, data);
    if (target && (!over || target.el !== over.el)) fire('dragenter', target, data);
    over = target;
    if (target) fire('dragover', target, data);
  }

  function leave() {
    if (over) fire('dragleave', over, preview([]));
    over = null;
  }

  function bytesOf(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function editable(el) {
    if (el.isContentEditable) return true;
    if (el.tagName === 'TEXTAREA') return !el.disabled && !el.readOnly;
    const textTypes = ['text', 'search', 'url', 'email', 'tel', 'password', ''];
    return el.tagName === 'INPUT' && textTypes.includes(el.type) && !el.disabled && !el.readOnly;
  }

  // What a browser does with a drop the page left alone.
  function dropInto(target, data, files, text) {
    const el = target.el;
    if (el.tagName === 'INPUT' && el.type === 'file' && !el.disabled && files.length > 0) {
      el.files = el.multiple ? data.files : transfer(files.slice(0, 1), []).files;
      el.dispatchEvent(new Event('input', { bubbles: true, composed: true }));
      el.dispatchEvent(new Event('change', { bubbles: true }));
      return;
    }
    if (text === undefined || !editable(el)) return;
    const doc = el.ownerDocument;
    el.focus();
    if (el.isContentEditable) {
      const at = doc.caretRangeFromPoint(target.x, target.y);
      if (at) {
        const selection = doc.getSelection();
        selection.removeAllRanges();
        selection.addRange(at);
      }
    }
    doc.execCommand('insertText', false, text);
  }

  // files: [{ name, type, modified (ms since 1970), data (base64) }]; texts: [[type, value]].
  function drop(x, y, dropped, texts) {
    over = null;
    const target = hit(x, y);
    if (!target) return false;
    const files = dropped.map(
      (file) => new File([bytesOf(file.data)], file.name, { type: file.type, lastModified: file.modified }),
    );
    const data = transfer(files, texts);
    fire('dragover', target, data);
    if (!fire('drop', target, data)) {
      const plain = texts.find(([type]) => type === 'text/plain');
      dropInto(target, data, files, plain ? plain[1] : undefined);
    }
    return true;
  }

  globalThis.webshellDrops = Object.freeze({ move, leave, drop });
})();
