/*
 * Answers a page's questions about the application it runs in and keeps its application-wide
 * listeners. The identity commands resolve from the invocation's application context or from a
 * constant, while bundle_type looks at the running process. The two listener commands capture a
 * reference to the listener table, so that table must outlive the registry.
 */
#include "services/app_commands.hpp"

#include <filesystem>

#include "webshell/app/app_handle.hpp"
#include "webshell/app/version.hpp"

namespace webshell::detail {
namespace {

// How the running program was installed: the Debian package puts it under /usr; a program
// started from a build tree has no bundle at all.
nlohmann::json bundle_type() {
  // With an error_code the call does not throw: a link that cannot be read ends in JSON null, like
  // a program outside /usr.
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // The closing slash matters: /usr/bin/app gives "deb", while /usrdata/app and /home/me/build/app
  // give null.
  if (!error && exe.string().starts_with("/usr/")) return "deb";
  return nullptr;
}

}  // namespace

void add_app_commands(CommandRegistry& commands, PageListeners& listeners) {
  commands.add("plugin:app|name", {},
               [](const Invocation& inv, Reply reply) { reply.resolve(inv.app.context().package.name); });
  commands.add("plugin:app|version", {}, [](const Invocation& inv, Reply reply) {
    reply.resolve(inv.app.context().package.version.to_string());
  });
  commands.add("plugin:app|identifier", {}, [](const Invocation& inv, Reply reply) {
    reply.resolve(inv.app.context().config.identity.identifier);
  });
  commands.add("plugin:app|webshell_version", {},
               [](const Invocation&, Reply reply) { reply.resolve(VERSION); });
  commands.add("plugin:app|bundle_type", {},
               [](const Invocation&, Reply reply) { reply.resolve(bundle_type()); });
  commands.add("plugin:app|supports_multiple_windows", {},
               [](const Invocation&, Reply reply) { reply.resolve(true); });
  commands.add("plugin:app|register_listener", {"event", "handler"},
               [&listeners](const Invocation& inv, Reply reply) {
                 reply.resolve(listeners.listen_for(inv, std::nullopt));
               });
  commands.add("plugin:app|remove_listener", {"event", "handler"},
               [&listeners](const Invocation& inv, Reply reply) {
                 listeners.unlisten_for(inv);
                 reply.resolve();
               });
}

}  // namespace webshell::detail
