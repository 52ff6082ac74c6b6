#include "webshell/notification.hpp"

#include "page_scripts.hpp"
#include "platform/desktop.hpp"
#include "webshell/commands.hpp"
#include "webshell/config.hpp"

namespace webshell {
namespace {

std::string text_member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void show(const Invocation& inv, const nlohmann::json& options, std::function<void(Status)> done) {
  if (!options.is_object()) throw std::invalid_argument("the argument \"options\" must be an object");
  platform::Notification n{inv.app.context().package.name, text_member(options, "title"),
                           text_member(options, "body"), text_member(options, "icon")};
  platform::show_notification(n, std::move(done));
}

void answer(const Reply& reply, const Status& s) {
  if (s.ok())
    reply.resolve();
  else
    reply.reject(s.error().message);
}

}  // namespace

void Notifications::register_commands(CommandRegistry& commands) {
  for (const char* operation : {"notify", "show"}) {
    commands.add(std::string("plugin:notification|") + operation, [](const Invocation& inv, Reply reply) {
      auto options = inv.args.find("options");
      if (options == inv.args.end())
        throw std::invalid_argument("the argument \"options\" must be an object");
      show(inv, *options, [reply](Status s) { answer(reply, s); });
    });
  }
  // {"notifications": [options, ...]}: every one is shown; the first failure is the answer.
  commands.add("plugin:notification|batch", [](const Invocation& inv, Reply reply) {
    auto list = inv.args.find("notifications");
    if (list == inv.args.end() || !list->is_array())
      throw std::invalid_argument("the argument \"notifications\" must be a list");
    for (const auto& options : *list)
      if (!options.is_object()) throw std::invalid_argument("every notification must be an object");
    auto left = std::make_shared<std::size_t>(list->size());
    if (*left == 0) return reply.resolve();
    for (const auto& options : *list)
      show(inv, options, [reply, left](Status s) {
        if (!s.ok()) return reply.reject(s.error().message);
        if (--*left == 0) reply.resolve();
      });
  });
  commands.add("plugin:notification|check_permissions",
               [](const Invocation&, Reply reply) { reply.resolve("granted"); });
  commands.add("plugin:notification|permission_state",
               [](const Invocation&, Reply reply) { reply.resolve("granted"); });
  // What the desktop notification service has no counterpart for.
  const std::pair<const char*, const char*> unsupported[] = {
      {"create_channel", "notification channels are"},
      {"delete_channel", "notification channels are"},
      {"list_channels", "notification channels are"},
      {"register_action_types", "notification action types are"},
      {"get_pending", "scheduled notifications are"},
      {"cancel", "scheduled notifications are"},
      {"get_active", "listing shown notifications is"},
  };
  for (const auto& [operation, what] : unsupported) {
    commands.add(std::string("plugin:notification|") + operation,
                 [what = std::string(what)](const Invocation&, Reply reply) {
                   reply.reject(what + " not supported on Linux");
                 });
  }
  commands.add("plugin:notification|is_permission_granted",
               [](const Invocation&, Reply reply) { reply.resolve(true); });
  commands.add("plugin:notification|request_permission",
               [](const Invocation&, Reply reply) { reply.resolve("granted"); });
}

std::vector<std::string> Notifications::page_scripts(const AppContext& context) const {
  std::vector<std::string> scripts{detail::notification_script()};
  if (context.config.app.global_script_interface) scripts.push_back(detail::notification_api_script());
  return scripts;
}

}  // namespace webshell
