#include "webshell/dialog.hpp"

#include "page_scripts.hpp"
#include "platform/desktop.hpp"
#include "webshell/commands.hpp"
#include "webshell/config.hpp"

namespace webshell {
namespace {

std::string title_of(const Invocation& inv) {
  auto title = inv.args.find("title");
  return title != inv.args.end() && title->is_string() ? title->get<std::string>()
                                                       : inv.app.context().package.name;
}

bool flag(const nlohmann::json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return false;
  if (!it->is_boolean())
    throw std::invalid_argument(std::string("the argument \"") + name + "\" must be true or false");
  return it->get<bool>();
}

// {"title", "multiple", "directory", "defaultPath", "filters": [{"name", "extensions"}]},
// every member optional.
platform::OpenDialog open_request(const Invocation& inv) {
  platform::OpenDialog request;
  request.title = title_of(inv);
  request.multiple = flag(inv.args, "multiple");
  request.directory = flag(inv.args, "directory");
  if (auto it = inv.args.find("defaultPath"); it != inv.args.end() && !it->is_null())
    request.default_path = string_arg(inv.args, "defaultPath");
  if (auto it = inv.args.find("filters"); it != inv.args.end() && !it->is_null()) {
    const char* shape = "the argument \"filters\" must be a list of {name, extensions}";
    if (!it->is_array()) throw std::invalid_argument(shape);
    for (const auto& f : *it) {
      if (!f.is_object() || !f.contains("extensions") || !f["extensions"].is_array())
        throw std::invalid_argument(shape);
      platform::OpenDialog::Filter filter{f.value("name", ""), {}};
      for (const auto& e : f["extensions"]) {
        if (!e.is_string()) throw std::invalid_argument(shape);
        filter.extensions.push_back(e.get<std::string>());
      }
      request.filters.push_back(std::move(filter));
    }
  }
  return request;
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
  // Resolves with the chosen path (a list of them when several may be chosen), or null
  // when the user cancelled.
  commands.add("plugin:dialog|open", [](const Invocation& inv, Reply reply) {
    platform::OpenDialog request = open_request(inv);
    const bool multiple = request.multiple;
    platform::choose_files(request, [reply, multiple](std::optional<std::vector<std::string>> chosen) {
      if (!chosen || chosen->empty()) return reply.resolve(nullptr);
      reply.resolve(multiple ? nlohmann::json(*chosen) : nlohmann::json(chosen->front()));
    });
  });
}

std::vector<std::string> Dialog::page_scripts(const AppContext& context) const {
  std::vector<std::string> scripts{detail::dialogs_script()};
  if (context.config.app.global_script_interface) scripts.push_back(detail::dialog_api_script());
  return scripts;
}

}  // namespace webshell
