#include "services/window_commands.hpp"

#include "webshell/backend.hpp"

namespace webshell::detail {
namespace {

Window target_window(const Invocation& inv) {
  std::string label = inv.caller.window;
  if (auto it = inv.args.find("label"); it != inv.args.end() && !it->is_null())
    label = string_arg(inv.args, "label");
  std::optional<Window> window = inv.app.get_window(label);
  if (!window) throw std::invalid_argument("there is no window labelled \"" + label + "\"");
  return *window;
}

Command on_window(Status (NativeWindow::*op)()) {
  return [op](const Invocation& inv, Reply reply) {
    Status s = target_window(inv).with_native([op](NativeWindow& w) { return (w.*op)(); });
    if (s.ok())
      reply.resolve();
    else
      reply.reject(s.error().message);
  };
}

}  // namespace

void add_window_commands(CommandRegistry& commands) {
  commands.add("plugin:window|start_dragging", on_window(&NativeWindow::start_dragging));
  commands.add("plugin:window|internal_toggle_maximize", on_window(&NativeWindow::toggle_maximize));
}

}  // namespace webshell::detail
