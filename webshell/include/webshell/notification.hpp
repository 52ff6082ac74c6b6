#pragma once

#include "webshell/facility.hpp"

namespace webshell {

// Desktop notifications; with its script it stands in for the page's Notification API.
// A Linux desktop asks no permission for them, so permission is always granted.
class Notifications final : public Facility {
 public:
  std::string_view name() const override { return "notification"; }
  Status init(const AppHandle& /*app*/) override { return {}; }
  void register_commands(CommandRegistry& commands) override;
  std::vector<std::string> page_scripts(const AppContext& context) const override;
};

}  // namespace webshell
