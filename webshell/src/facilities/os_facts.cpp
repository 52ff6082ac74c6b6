/*
 * Gives pages facts about the system, some through commands and some through a script that carries
 * them. The platform names are constants for Linux, while the kernel release, machine, locale and
 * host name are read when asked for.
 */
#include "webshell/facilities/os_facts.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>

#include "app/page_scripts.hpp"
#include "webshell/app/commands.hpp"
#include "webshell/app/config.hpp"
#include "webshell/text/locale.hpp"

namespace webshell {

nlohmann::json os_facts() {
  utsname names{};
  // If uname fails, the version and the machine become empty strings and the constant facts are
  // still given.
  const bool known = uname(&names) == 0;
  return {{"eol", "\n"},
          {"type", "linux"},
          {"platform", "linux"},
          {"family", "unix"},
          {"version", known ? names.release : ""},
          {"arch", known ? names.machine : ""},
          {"exeExtension", ""}};
}

void OsFacts::register_commands(CommandRegistry& commands) {
  commands.add("plugin:os|platform", {}, [](const Invocation&, Reply reply) { reply.resolve("linux"); });
  commands.add("plugin:os|locale", {}, [](const Invocation&, Reply reply) {
    std::optional<std::string> locale = current_locale();
    reply.resolve(locale ? nlohmann::json(*locale) : nlohmann::json(nullptr));
  });
  commands.add("plugin:os|hostname", {}, [](const Invocation&, Reply reply) {
    std::array<char, 256> name{};
    // The buffer starts zeroed and its last byte is held back, so even a name cut off at 255 bytes
    // ends in a zero for the string built below.
    if (gethostname(name.data(), name.size() - 1) != 0) return reply.reject("the host name cannot be read");
    reply.resolve(std::string(name.data()));
  });
}

std::vector<std::string> OsFacts::page_scripts(const AppContext& context) const {
  if (!context.config.app.global_script_interface) return {};
  return {detail::os_api_script()};
}

// The kernel's version and the machine are for the application's pages, not for every
// website a link leads the window to.
std::vector<std::string> OsFacts::permitted_page_scripts(const AppContext& /*context*/) const {
  return {detail::os_facts_script(os_facts())};
}

}  // namespace webshell
