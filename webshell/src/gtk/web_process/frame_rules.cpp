// Loaded by the web engine into each of its web processes (see web_process_extensions.cpp):
// the rules that hold a page's frames to their top document, applied to every frame before
// any script of its own runs.
//
// The engine asks the shell about reading the clipboard and about printing without saying
// which frame asks, so the shell can only decide for the window's top document. Here, where
// every frame is seen as its document starts, a frame whose origin is not its top document's
// gets neither: `navigator.clipboard.read()` and `readText()` reject with NotAllowedError and
// `print()` does nothing, fixed in place so that its scripts cannot put them back. A frame
// that makes frames of its own (a fresh about:blank one among them) cannot get around it:
// each new document's window comes through here too, with the origin it really has.
#include <webkit/webkit-web-process-extension.h>

namespace {

// Runs as the frame's document starts: its window is as the engine made it. The top
// document's origin is the last of the frame's ancestors' origins; without that list the
// frame is held.
constexpr const char* HOLD_FRAME = R"js((() => {
  const ancestors = location.ancestorOrigins;
  const top = ancestors && ancestors.length > 0 ? ancestors[ancestors.length - 1] : null;
  // An opaque origin ("null") is no origin's, not even another opaque one's.
  if (self.origin !== 'null' && self.origin === top) return;
  const fix = (target, name, value) =>
    Object.defineProperty(target, name, {value, writable: false, configurable: false, enumerable: true});
  const refuse = () => Promise.reject(
    new DOMException('A frame of another origin than the page cannot read the clipboard', 'NotAllowedError'));
  if (typeof Clipboard === 'function') {
    fix(Clipboard.prototype, 'read', refuse);
    fix(Clipboard.prototype, 'readText', refuse);
  }
  fix(self, 'print', () => {});
})();)js";

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* /*page*/, WebKitFrame* frame,
                              gpointer) {
  if (webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (context == nullptr) return;
  JSCValue* result = jsc_context_evaluate(context, HOLD_FRAME, -1);
  if (result != nullptr) g_object_unref(result);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(
    WebKitWebProcessExtension* /*extension*/) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
