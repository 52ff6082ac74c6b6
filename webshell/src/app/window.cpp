/*
 * A window handle pairs the runtime with one native window and routes operations to the main
 * thread. There an operation runs at once and its own status comes back; from another thread it is
 * queued, and success only means the queue took it.
 */
#include "webshell/app/window.hpp"

#include "app/runtime.hpp"

namespace webshell {

Window::Window(std::shared_ptr<detail::Runtime> runtime, std::shared_ptr<NativeWindow> native)
    : runtime_(std::move(runtime)), native_(std::move(native)) {}

const std::string& Window::label() const {
  return native_->label();
}

Status Window::with_native(std::function<Status(NativeWindow&)> op) const {
  if (runtime_->on_main_thread()) return op(*native_);
  // Failures on the main thread have no one to go back to; only the hand-over is reported.
  bool queued = runtime_->post([native = native_, op = std::move(op)] { (void)op(*native); });
  if (!queued) return Error{"the application has ended"};
  return {};
}

Status Window::hide() const {
  return with_native([](NativeWindow& w) { return w.hide(); });
}
Status Window::show() const {
  return with_native([](NativeWindow& w) { return w.show(); });
}
Status Window::focus() const {
  return with_native([](NativeWindow& w) { return w.focus(); });
}
Status Window::minimize() const {
  return with_native([](NativeWindow& w) { return w.minimize(); });
}
Status Window::request_close() const {
  return with_native([](NativeWindow& w) { return w.request_close(); });
}

}  // namespace webshell
