#include "webshell/notification.hpp"

#include "page_scripts.hpp"
#include "platform/desktop.hpp"
#include "webshell/commands.hpp"

namespace webshell {
namespace {

std::string text_member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void Notifications::register_commands(CommandRegistry& commands) {
  commands.add("plugin:notification|notify", [](const Invocation& inv, Reply reply) {
    auto options = inv.args.find("options");
    if (options == inv.args.end() || !options->is_object())
      throw std::invalid_argument("the argument \"options\" must be an object");
    platform::Notification n{inv.app.context().package.name, text_member(*options, "title"),
                             text_member(*options, "body"), text_member(*options, "icon")};
    platform::show_notification(n, [reply](Status s) {
      if (s.ok())
        reply.resolve();
      else
        reply.reject(s.error().message);
    });
  });
  commands.add("plugin:notification|is_permission_granted",
               [](const Invocation&, Reply reply) { reply.resolve(true); });
  commands.add("plugin:notification|request_permission",
               [](const Invocation&, Reply reply) { reply.resolve("granted"); });
}

std::vector<std::string> Notifications::page_scripts(const AppContext& /*context*/) const {
  return {detail::notification_script()};
}

}  // namespace webshell
