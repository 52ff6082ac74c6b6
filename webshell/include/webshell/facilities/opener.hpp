#pragma once

#include "webshell/app/facility.hpp"

namespace webshell {

// Opens addresses with the desktop's default handler, within the URL scopes of the grants
// that allowed the call; with its script, links that would open a new window go there too.
class Opener final : public Facility {
 public:
  std::string_view name() const override { return "opener"; }
  Status init(const AppHandle& /*app*/) override { return {}; }
  void register_commands(CommandRegistry& commands) override;
  std::vector<std::string> page_scripts(const AppContext& context) const override;
};

}  // namespace webshell
