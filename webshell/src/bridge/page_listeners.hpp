#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webshell/app/commands.hpp"
#include "webshell/base/page_bounds.hpp"

namespace webshell::detail {

// The event listeners that pages registered, per web view. A web view shows one document
// at a time: listeners registered under a new document token replace those of the old
// one, so events never reach a page that did not ask for them itself.
// Used on the main thread only.

// The argument "event" of the event commands: a name that is not empty and at most
// MAX_NAME_BYTES long.
std::string event_arg(const nlohmann::json& args);

class PageListeners {
 public:
  struct Delivery {
    std::string webview;
    std::string token;
    std::vector<std::uint64_t> handlers;
  };

  // Throws std::runtime_error, saying so, when the document has MAX_LISTENERS_PER_DOCUMENT
  // listeners already, and std::invalid_argument for a target longer than MAX_NAME_BYTES.
  void listen(std::string_view webview, std::string_view token, std::string event, std::uint64_t handler,
              std::optional<std::string> target);
  void unlisten(std::string_view webview, std::string_view token, std::string_view event,
                std::uint64_t handler);
  // The listen and unlisten commands: their arguments {event, handler}, applied for the
  // calling document; `prefix` goes before the event name (a service's own events). Throw
  // std::invalid_argument for arguments of the wrong shape.
  std::uint64_t listen_for(const Invocation& inv, std::optional<std::string> target,
                           std::string_view prefix = {});
  void unlisten_for(const Invocation& inv);
  // The web view's document went away (navigation, or the view was destroyed).
  void forget(std::string_view webview);

  // Who gets `event`: every listener of that name when `target` is empty; otherwise the
  // listeners in the web view labelled `target` and those that listen for that target.
  std::vector<Delivery> deliveries(std::string_view event, std::optional<std::string_view> target) const;

 private:
  struct Document {
    std::string token;
    // The target of each listener, by event name and handler: a listener is there once, and
    // those of one event lie together, in the order of their handlers.
    std::map<std::pair<std::string, std::uint64_t>, std::optional<std::string>> listeners;
  };
  std::map<std::string, Document, std::less<>> views_;
};

}  // namespace webshell::detail
