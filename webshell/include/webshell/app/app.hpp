#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "webshell/app/app_handle.hpp"
#include "webshell/app/config.hpp"
#include "webshell/app/facility.hpp"
#include "webshell/app/menu.hpp"
#include "webshell/app/run_event.hpp"
#include "webshell/app/window.hpp"
#include "webshell/backend/backend.hpp"
#include "webshell/base/result.hpp"

namespace webshell {

using SetupStep = std::function<Status(const AppHandle&)>;
using MenuHandler = std::function<void(const AppHandle&, const MenuEvent&)>;
using WindowHandler = std::function<void(const Window&, const WindowEvent&)>;
using RunHandler = std::function<void(const AppHandle&, const RunEvent&)>;

class App;

// Collects what an application is made of before it is built.
class AppBuilder {
 public:
  AppBuilder& facility(std::shared_ptr<Facility> facility);
  AppBuilder& setup(SetupStep step);  // one; a later call replaces the earlier
  AppBuilder& on_menu_event(MenuHandler handler);
  AppBuilder& on_window_event(WindowHandler handler);

  // Brings the backend up (webshell::platform_backend() for the platform's own, in
  // "webshell/backend/platform_backend.hpp") and initialises the facilities in registration order.
  // Fails with the first failure met.
  Result<App> build(AppContext context, std::unique_ptr<Backend> backend) &&;

 private:
  std::vector<std::shared_ptr<Facility>> facilities_;
  SetupStep setup_;
  std::vector<MenuHandler> menu_handlers_;
  std::vector<WindowHandler> window_handlers_;
};

// A built application, ready to run.
class App {
 public:
  explicit App(std::shared_ptr<detail::Runtime> runtime) : runtime_(std::move(runtime)) {}
  App(App&&) noexcept = default;
  App& operator=(App&&) noexcept = default;
  // An application that never ran ends with its owner: listeners let go of the handles
  // they hold, which would otherwise keep the application alive for ever.
  ~App();

  AppHandle handle() const { return AppHandle(runtime_); }

  // Makes the calling thread the main thread and runs the loop until the application quits:
  // the setup step first (a failure ends the process with status 1 and "Failed to setup
  // app: " and the error on standard error), then every run event through the facilities
  // and `handler`. Ends the process with the loop's exit code; never returns.
  [[noreturn]] void run(RunHandler handler) &&;

 private:
  std::shared_ptr<detail::Runtime> runtime_;
};

}  // namespace webshell
