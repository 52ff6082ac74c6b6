#pragma once

#include <memory>

#include "webshell/app/facility.hpp"

namespace webshell {

namespace detail {
struct ShownNotifications;
}

// Desktop notifications; with its script it stands in for the page's Notification API.
// A Linux desktop asks no permission for them, so permission is always granted. Pages hear
// clicks on the notifications this application showed, and their closing, and can close them.
class Notifications final : public Facility {
 public:
  Notifications();
  std::string_view name() const override { return "notification"; }
  Status init(const AppHandle& /*app*/) override { return {}; }
  void register_commands(CommandRegistry& commands) override;
  std::vector<std::string> page_scripts(const AppContext& context) const override;

 private:
  std::shared_ptr<detail::ShownNotifications> shown_;
};

}  // namespace webshell
