#pragma once

#include "webshell/app/facility.hpp"

namespace webshell {

// Native message and confirmation dialogs; with its script they stand in for the page's
// alert() and confirm().
class Dialog final : public Facility {
 public:
  std::string_view name() const override { return "dialog"; }
  Status init(const AppHandle& /*app*/) override { return {}; }
  void register_commands(CommandRegistry& commands) override;
  std::vector<std::string> page_scripts(const AppContext& context) const override;
};

}  // namespace webshell
