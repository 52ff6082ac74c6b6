#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "webshell/app/facility.hpp"

namespace webshell {

// Links of the application's own URL schemes (the configuration's desktop schemes). Each
// open-URL request is told to every listener as "deep-link://new-url" with its addresses and
// kept as the current list, which pages ask for with "plugin:deep-link|get_current" (null
// before the first request; with the global script interface, pages also get
// window.webshell.deepLink). Links the program was started with are raised as an open-URL
// request right after the ready event.
class DeepLink final : public Facility {
 public:
  std::string_view name() const override { return "deep-link"; }
  Status init(const AppHandle& /*app*/) override { return {}; }
  void on_run_event(const AppHandle& app, const RunEvent& event) override;
  void register_commands(CommandRegistry& commands) override;
  std::vector<std::string> page_scripts(const AppContext& context) const override;

  // The addresses of the latest open-URL request, in order; none before the first. From
  // any thread.
  std::optional<std::vector<std::string>> current() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::vector<std::string>> current_;
};

}  // namespace webshell
