/*
 * Gives application code its way into the running application: each call is passed on to the
 * runtime that the handle shares. The handle keeps no state besides that shared pointer, so copies
 * act on the same application, and any one of them keeps the runtime alive.
 */
#include "webshell/app/app_handle.hpp"

#include "app/runtime.hpp"

namespace webshell {

AppHandle::AppHandle(std::shared_ptr<detail::Runtime> runtime) : runtime_(std::move(runtime)) {}

std::optional<Window> AppHandle::get_window(std::string_view label) const {
  return runtime_->find_window(label);
}

std::vector<Window> AppHandle::windows() const {
  return runtime_->all_windows();
}

bool AppHandle::emit(std::string_view event, const nlohmann::json& payload) const {
  // No target is given here, whereas emit_to names one; both go through the same runtime call.
  return runtime_->emit(event, payload, std::nullopt);
}

bool AppHandle::emit_to(std::string_view target, std::string_view event,
                        const nlohmann::json& payload) const {
  return runtime_->emit(event, payload, target);
}

ListenerId AppHandle::listen(std::string event, EventListener listener) const {
  return runtime_->listeners().add(std::move(event), std::move(listener));
}

void AppHandle::unlisten(ListenerId id) const {
  runtime_->listeners().remove(id);
}

bool AppHandle::run_on_main_thread(std::function<void()> work) const {
  return runtime_->post(std::move(work));
}

Result<Window> AppHandle::create_window(WindowOptions options) const {
  return runtime_->create_window(std::move(options));
}

Status AppHandle::set_menu(Menu menu) const {
  return runtime_->set_menu(menu);
}

void AppHandle::exit(int code) const {
  runtime_->quit(code);
}

const AppContext& AppHandle::context() const {
  // The reference is not a copy of the context, so do not keep it past the life of the runtime.
  return runtime_->context();
}

std::size_t AppHandle::resource_count() const {
  return runtime_->resource_count();
}

std::vector<CommandDeclaration> AppHandle::commands() const {
  return runtime_->commands();
}

const std::vector<std::shared_ptr<Facility>>& AppHandle::facilities() const {
  return runtime_->facilities();
}

}  // namespace webshell
