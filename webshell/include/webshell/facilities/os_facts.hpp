#pragma once

#include <nlohmann/json.hpp>

#include "webshell/app/facility.hpp"

namespace webshell {

// Facts about the operating system for pages: a read-only object filled at start-up in the
// documents of permitted origins, and commands for the platform name, the locale and the host
// name.
class OsFacts final : public Facility {
 public:
  std::string_view name() const override { return "os"; }
  Status init(const AppHandle& /*app*/) override { return {}; }
  void register_commands(CommandRegistry& commands) override;
  std::vector<std::string> page_scripts(const AppContext& context) const override;
  std::vector<std::string> permitted_page_scripts(const AppContext& context) const override;
};

// { eol, type, platform, family, version, arch, exeExtension } of the running system.
nlohmann::json os_facts();

}  // namespace webshell
