#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "webshell/app/run_event.hpp"
#include "webshell/base/result.hpp"

namespace webshell {

class AppHandle;
class CommandRegistry;
struct AppContext;

// A unit of the shell that an application opts into. Facilities are registered on the
// builder and initialised while the application is built, in registration order. A facility
// keeps no copy of the handle it is given (the application owns its facilities).
class Facility {
 public:
  virtual ~Facility() = default;

  virtual std::string_view name() const = 0;

  // Runs once, on the main thread, during the build; a failure fails the build.
  virtual Status init(const AppHandle& app) = 0;

  // Sees every run event, on the main thread, before the program's run-event handler.
  virtual void on_run_event(const AppHandle& /*app*/, const RunEvent& /*event*/) {}

  // Adds the bridge commands the facility answers; called once, before init.
  virtual void register_commands(CommandRegistry& /*commands*/) {}

  // Scripts run in the top frame of every page, at document start, before the page's own
  // scripts and after the shell's core interface, in registration order of the facilities.
  virtual std::vector<std::string> page_scripts(const AppContext& /*context*/) const { return {}; }

  // Scripts run only in the top frame of documents whose origins are granted commands (what
  // they hold is for the application's own pages, not for every website the window shows),
  // after the core interface and before the other page scripts.
  virtual std::vector<std::string> permitted_page_scripts(const AppContext& /*context*/) const { return {}; }
};

}  // namespace webshell
