/*
 * Collects the parts of an application in a builder and moves them into one shared runtime.
 * Facilities and event handlers add up over calls, while a later setup step replaces the earlier
 * one. An App is returned only once the runtime's own build has succeeded.
 */
#include "webshell/app/app.hpp"

#include "app/runtime.hpp"

namespace webshell {

AppBuilder& AppBuilder::facility(std::shared_ptr<Facility> facility) {
  facilities_.push_back(std::move(facility));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}

AppBuilder& AppBuilder::on_menu_event(MenuHandler handler) {
  menu_handlers_.push_back(std::move(handler));
  return *this;
}

AppBuilder& AppBuilder::on_window_event(WindowHandler handler) {
  window_handlers_.push_back(std::move(handler));
  return *this;
}

Result<App> AppBuilder::build(AppContext context, std::unique_ptr<Backend> backend) && {
  if (!backend) return Error{"no backend to build the application on"};
  auto runtime = std::make_shared<detail::Runtime>(
      std::move(context), std::move(backend),
      detail::Assembly{std::move(facilities_), std::move(setup_), std::move(menu_handlers_),
                       std::move(window_handlers_)});
  if (Status built = runtime->build(); !built.ok()) return built.error();
  return App(std::move(runtime));
}

App::~App() {
  // A listener may hold an AppHandle, which shares ownership of the runtime. Clearing the
  // listeners breaks that cycle, which would otherwise keep the runtime alive for good. A
  // moved-from App has no runtime to clear.
  if (runtime_) runtime_->listeners().clear();
}

void App::run(RunHandler handler) && {
  runtime_->run(std::move(handler));
}

}  // namespace webshell
