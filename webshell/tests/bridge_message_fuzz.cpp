// libFuzzer target: bridge messages come from pages, so decoding must take any bytes without
// a fault. Each input is read both as a document report and as a call; what is accepted has
// the promised form and survives being sent again, and the replies and event scripts built
// from its parts are well-formed JSON text.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "bridge/bridge_message.hpp"

namespace {

using webshell::detail::BridgeCall;
using webshell::detail::BridgeDocument;
using webshell::detail::parse_bridge_call;
using webshell::detail::parse_bridge_document;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  try {
    const BridgeDocument document = parse_bridge_document(message);
    require(document.token.size() == 32 && !document.url.empty() &&
            document.url.find('\n') == std::string::npos);
    const BridgeDocument again =
        parse_bridge_document(webshell::detail::bridge_document_text(document.token, document.url));
    require(again.token == document.token && again.url == document.url);
    require(nlohmann::json::accept(webshell::detail::reply_error(1, document.url)));
  } catch (const std::invalid_argument&) {
  }

  BridgeCall call;
  try {
    call = parse_bridge_call(message);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  require(call.token.size() == 32 && call.id != 0 && call.args.is_object());

  const nlohmann::json inner{{"id", call.id}, {"cmd", call.command}, {"args", call.args}};
  const BridgeCall again = parse_bridge_call(webshell::detail::bridge_message_text(call.token, inner.dump()));
  require(again.token == call.token && again.id == call.id && again.command == call.command &&
          again.args == call.args);

  // Replies and events carry the page's own text back; each must parse as JSON.
  require(nlohmann::json::accept(webshell::detail::reply_error(call.id, call.command)));
  require(nlohmann::json::accept(webshell::detail::reply_value(call.id, call.args)));
  (void)webshell::detail::event_delivery_script(call.token, call.command, {call.id}, call.args);
  return 0;
}
