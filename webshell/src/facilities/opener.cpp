/*
 * Opens addresses for pages with the desktop's default handler, after the scopes of the call have
 * been checked. The desktop's status becomes the answer.
 */
#include "webshell/facilities/opener.hpp"

#include "app/page_scripts.hpp"
#include "app/runtime.hpp"
#include "webshell/app/commands.hpp"
#include "webshell/app/config.hpp"
#include "webshell/bridge/permission_decision.hpp"

namespace webshell {

void Opener::register_commands(CommandRegistry& commands) {
  commands.add("plugin:opener|open_url", {"url", "with?"}, [](const Invocation& inv, Reply reply) {
    const std::string url = string_arg(inv.args, "url");
    const std::optional<std::string> program = optional_string_arg(inv.args, "with");
    // A value here is the reason for refusing: it goes to the page as the error, and the desktop
    // is never asked.
    if (auto refusal = check_open_url(inv.scopes, url, program)) return reply.reject(*refusal);
    detail::HandleAccess::runtime(inv.app).desktop().open_with_default_handler(url, [reply](Status s) {
      if (s.ok())
        reply.resolve();
      else
        reply.reject(s.error().message);
    });
  });
}

std::vector<std::string> Opener::page_scripts(const AppContext& context) const {
  // Added whatever the configuration says; only the API script depends on the global script
  // interface.
  std::vector<std::string> scripts{detail::opener_links_script()};
  if (context.config.app.global_script_interface) scripts.push_back(detail::opener_api_script());
  return scripts;
}

}  // namespace webshell
