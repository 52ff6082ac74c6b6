#include "webshell/dialog.hpp"

#include "page_scripts.hpp"
#include "platform/desktop.hpp"
#include "webshell/commands.hpp"

namespace webshell {
namespace {

std::string title_of(const Invocation& inv) {
  auto title = inv.args.find("title");
  return title != inv.args.end() && title->is_string() ? title->get<std::string>()
                                                       : inv.app.context().package.name;
}

}  // namespace

void Dialog::register_commands(CommandRegistry& commands) {
  commands.add("plugin:dialog|message", [](const Invocation& inv, Reply reply) {
    platform::show_message(title_of(inv), string_arg(inv.args, "message"), [reply] { reply.resolve(); });
  });
  commands.add("plugin:dialog|confirm", [](const Invocation& inv, Reply reply) {
    platform::ask_confirmation(title_of(inv), string_arg(inv.args, "message"),
                               [reply](bool ok) { reply.resolve(ok); });
  });
}

std::vector<std::string> Dialog::page_scripts(const AppContext& /*context*/) const {
  return {detail::dialogs_script()};
}

}  // namespace webshell
