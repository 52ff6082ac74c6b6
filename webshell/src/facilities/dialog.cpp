/*
 * Registers the page-callable message, confirm and open commands, which turn JSON arguments into
 * native desktop dialogs. Each handler builds its request first, so filters of the wrong shape
 * throw before a dialog opens. The answer comes later: a copy of the reply travels in the callback
 * given to the desktop and is resolved there. The class also supplies the scripts that pages get
 * for dialogs.
 */
#include "webshell/facilities/dialog.hpp"

#include "app/page_scripts.hpp"
#include "app/runtime.hpp"
#include "webshell/app/commands.hpp"
#include "webshell/app/config.hpp"

namespace webshell {
namespace {

platform::Desktop& desktop(const Invocation& inv) {
  return detail::HandleAccess::runtime(inv.app).desktop();
}

// An absent title falls back to the application's package name.
std::string title_of(const Invocation& inv) {
  return optional_string_arg(inv.args, "title").value_or(inv.app.context().package.name);
}

// {"title", "multiple", "directory", "defaultPath", "filters": [{"name", "extensions"}]},
// every member optional.
platform::OpenDialog open_request(const Invocation& inv) {
  platform::OpenDialog request;
  request.title = title_of(inv);
  request.multiple = optional_bool_arg(inv.args, "multiple").value_or(false);
  request.directory = optional_bool_arg(inv.args, "directory").value_or(false);
  request.default_path = optional_string_arg(inv.args, "defaultPath");
  // A missing or null "filters" leaves the request's list empty; a value of another shape throws.
  if (auto it = inv.args.find("filters"); it != inv.args.end() && !it->is_null()) {
    const char* shape = "the argument \"filters\" must be a list of {name, extensions}";
    if (!it->is_array()) throw std::invalid_argument(shape);
    for (const auto& f : *it) {
      if (!f.is_object() || !f.contains("extensions") || !f.at("extensions").is_array())
        throw std::invalid_argument(shape);
      // A filter without a name is kept with an empty one: {"extensions": ["png"]} gives "" and
      // {"png"}.
      platform::OpenDialog::Filter filter{optional_string_arg(f, "name").value_or(""), {}};
      for (const auto& e : f.at("extensions")) {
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
  commands.add("plugin:dialog|message", {"message", "title?"}, [](const Invocation& inv, Reply reply) {
    desktop(inv).show_message(title_of(inv), string_arg(inv.args, "message"), [reply] { reply.resolve(); });
  });
  commands.add("plugin:dialog|confirm", {"message", "title?"}, [](const Invocation& inv, Reply reply) {
    desktop(inv).ask_confirmation(title_of(inv), string_arg(inv.args, "message"),
                                  [reply](bool ok) { reply.resolve(ok); });
  });
  // Resolves with the chosen path (a list of them when several may be chosen), or null
  // when the user cancelled.
  commands.add("plugin:dialog|open", {"title?", "multiple?", "directory?", "defaultPath?", "filters?"},
               [](const Invocation& inv, Reply reply) {
                 platform::OpenDialog request = open_request(inv);
                 // Copied out because the callback needs it to pick the answer's shape and may run
                 // after this handler's locals are gone.
                 const bool multiple = request.multiple;
                 desktop(inv).choose_files(
                     request, [reply, multiple](std::optional<std::vector<std::string>> chosen) {
                       // An empty list counts as cancelling, which also keeps front() below from
                       // being called on an empty vector.
                       if (!chosen || chosen->empty()) return reply.resolve(nullptr);
                       // With /a chosen, the page gets ["/a"] if it asked for multiple, otherwise
                       // "/a".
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
