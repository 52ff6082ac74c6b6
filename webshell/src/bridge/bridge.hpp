#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/page_gate.hpp"
#include "bridge/page_listeners.hpp"
#include "webshell/app/commands.hpp"
#include "webshell/app/config.hpp"
#include "webshell/base/result.hpp"
#include "webshell/bridge/bridge_answer.hpp"
#include "webshell/bridge/permission_decision.hpp"

namespace webshell::detail {

// The native end of the page bridge: every call is decided by the permission table before
// its command runs, with the caller's window and web view labels and the address of the
// calling document. Main thread only.
//
// Who is calling: the bridge's private script world of each web view's top frame reports
// the document it runs in (open_document), with the address the engine gives it and a
// random token. Only that document's own scripts learn the token; calls carry it, and a
// call whose token is not the current document's of its web view is refused, so a document
// that has gone gets nothing. Frames cannot post at all: the call handler, too, lives in the
// top frame's private world, which takes the calls of the top document's scripts.
class Bridge {
 public:
  // Page listeners of the event commands; delivery itself is the runtime's business.
  using EmitToPages = std::function<void(std::string_view event, const nlohmann::json& payload,
                                         std::optional<std::string_view> target)>;

  // Who calls is `gate`'s to say; it outlives the bridge.
  explicit Bridge(PageGate& gate);

  CommandRegistry& commands() { return commands_; }
  std::vector<CommandDeclaration> declarations() const { return commands_.declarations(); }
  PageListeners& listeners() { return listeners_; }

  // A document started in `webview`: `message` from the bridge's private world (see
  // parse_bridge_document). It replaces the web view's earlier document. Throws
  // std::invalid_argument for a message that cannot be read.
  void open_document(std::string_view webview, std::string_view message);
  // The web view is gone.
  void close_documents(std::string_view webview);

  // Whether a call message of `length` characters that starts with `head` (its first
  // BRIDGE_TOKEN_HEAD characters, or all of it) may be read at all: not too large, and
  // carrying the token of the document shown in `webview`; otherwise the error to answer.
  // Lets the platform refuse anything else before it copies the message; handle() checks the
  // same again.
  Status admits(std::string_view webview, std::size_t length, std::string_view head) const;

  // Whether the document shown in `webview` could open `address` in another program with
  // `command` (the opener's), as its own call would: granted the command from `window`, and
  // the address inside the scopes of the grants.
  bool may_open(const AppContext& context, std::string_view command, std::string_view window,
                std::string_view webview, std::string_view address) const;

  // Handles one message from a page; `answer` gets the reply text (or, for a message that
  // cannot be read, an error) once the command has answered.
  void handle(const AppHandle& app, std::string_view window, std::string_view webview,
              std::string_view message, BridgeAnswer answer);

 private:
  void add_event_commands();

  struct Document {
    std::string token;
    std::string url;
    // As the page gate tells: none for nobody.
    std::optional<CallOrigin> origin;
  };
  // The document shown in `webview`, when `token` is its token.
  const Document* caller(std::string_view webview, std::string_view token) const;

  PageGate& gate_;
  CommandRegistry commands_;
  PageListeners listeners_;
  std::map<std::string, Document, std::less<>> documents_;  // by web view label
};

}  // namespace webshell::detail
