#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/page_listeners.hpp"
#include "webshell/commands.hpp"
#include "webshell/config.hpp"

namespace webshell::detail {

// The native end of the page bridge: every call is decided by the permission table before
// its command runs, with the caller's window and web view labels and the address of the
// calling document. Main thread only.
class Bridge {
 public:
  // Page listeners of the event commands; delivery itself is the runtime's business.
  using EmitToPages = std::function<void(std::string_view event, const nlohmann::json& payload,
                                         std::optional<std::string_view> target)>;

  Bridge();

  CommandRegistry& commands() { return commands_; }
  PageListeners& listeners() { return listeners_; }

  // Handles one message from a page; `answer` gets the reply text (or, for a message that
  // cannot be read, an error) once the command has answered.
  void handle(const AppHandle& app, std::string_view window, std::string_view webview,
              std::string_view message, std::function<void(bool ok, std::string text)> answer);

 private:
  void add_event_commands();

  CommandRegistry commands_;
  PageListeners listeners_;
};

}  // namespace webshell::detail
