/*
 * Registers the "plugin:webview|..." commands that list web views, read their size and position
 * and toggle the inspector. A handler finds the window first and then works on its native window
 * through with_native. Failures while finding or measuring are thrown, while a failed inspector
 * toggle is passed on as a rejection.
 */
#include "services/webview_commands.hpp"

#include <memory>
#include <stdexcept>

#include "services/geometry_json.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::detail {
namespace {

// Without a "label" the calling web view is meant. Its label can be looked up among the windows
// because a window and its web view share one label.
Window window_of_webview(const Invocation& inv) {
  const std::string label = optional_string_arg(inv.args, "label").value_or(inv.caller.webview);
  std::optional<Window> window = inv.app.get_window(label);
  if (!window) throw std::invalid_argument("there is no web view labelled \"" + label + "\"");
  return *window;
}

// Commands run on the main thread, where with_native runs before it returns.
Rect bounds(const Window& window) {
  // The holder is shared with the callback, so a callback run late would still write to live
  // memory. An empty holder afterwards means it has not run yet, which is told apart from a failed
  // read.
  auto got = std::make_shared<std::optional<Result<Rect>>>();
  Status s = window.with_native([got](NativeWindow& w) {
    *got = w.webview_bounds();
    return Status{};
  });
  if (!s.ok()) throw std::runtime_error(s.error().message);
  if (!*got) throw std::logic_error("a web view was read off the main thread");
  if (!(*got)->ok()) throw std::runtime_error((*got)->error().message);
  return (*got)->value();
}

}  // namespace

void add_webview_commands(CommandRegistry& commands) {
  commands.add("plugin:webview|get_all_webviews", {}, [](const Invocation& inv, Reply reply) {
    nlohmann::json all = nlohmann::json::array();
    for (const Window& w : inv.app.windows())
      all.push_back({{"label", w.label()}, {"windowLabel", w.label()}});
    reply.resolve(all);
  });
  commands.add("plugin:webview|webview_size", {"label?"}, [](const Invocation& inv, Reply reply) {
    reply.resolve(to_json(bounds(window_of_webview(inv)).size));
  });
  commands.add("plugin:webview|webview_position", {"label?"}, [](const Invocation& inv, Reply reply) {
    reply.resolve(to_json(bounds(window_of_webview(inv)).position));
  });
  commands.add("plugin:webview|internal_toggle_devtools", {"label?"}, [](const Invocation& inv, Reply reply) {
    Status s = window_of_webview(inv).with_native([](NativeWindow& w) { return w.toggle_inspector(); });
    if (s.ok())
      reply.resolve();
    else
      reply.reject(s.error().message);
  });
}

}  // namespace webshell::detail
