#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/base/page_bounds.hpp"

namespace webshell::detail {

// A document shown in a web view, as the bridge's private script world reports it when the
// document starts: its token and its address, read where the page cannot change them.
struct BridgeDocument {
  std::string token;  // 32 lowercase hexadecimal digits, drawn by the private world
  std::string url;
};

// One command call from a page.
struct BridgeCall {
  std::string token;  // the calling document's token, as the page's interface holds it
  std::uint64_t id = 0;
  std::string command;
  nlohmann::json args;  // an object; {} when the page passed none
};

// Both travel as plain lines: a document as its token and its address (a serialised address
// has no line breaks), a call as the token and the page's JSON text {id, cmd, args} taken as
// it stands, so that no call is escaped in the page or parsed twice here.
std::string bridge_document_text(std::string_view token, std::string_view url);
std::string bridge_message_text(std::string_view token, std::string_view call);

// How much of a call holds its token line: the 32 digits and the line break.
inline constexpr std::size_t BRIDGE_TOKEN_HEAD = 33;

// A call taken apart without reading its JSON, so that a message from a document that is not
// the one shown costs no more than this.
struct BridgeCallText {
  std::string_view token;
  std::string_view call;  // the JSON text {id, cmd, args}
};

// All throw std::invalid_argument naming what is wrong; the text is never trusted. A message
// past MAX_BRIDGE_MESSAGE_BYTES, or JSON that nests deeper than MAX_JSON_DEPTH, is refused
// before it is parsed.
BridgeDocument parse_bridge_document(std::string_view message);
BridgeCallText split_bridge_call(std::string_view message);
BridgeCall parse_bridge_call(const BridgeCallText& text);
BridgeCall parse_bridge_call(std::string_view message);

// "the reply is too large: …", for an answer of (at least) `bytes`.
std::string reply_too_large(std::size_t bytes);

// The answer to call `id`, as the page's interface expects it; an answer of more than
// MAX_REPLY_BYTES becomes the error reply_too_large.
std::string reply_value(std::uint64_t id, const nlohmann::json& value);
std::string reply_error(std::uint64_t id, std::string_view error);

// The script that hands an event to the listeners `handlers` of the document `token`.
std::string event_delivery_script(std::string_view token, std::string_view event,
                                  const std::vector<std::uint64_t>& handlers, const nlohmann::json& payload);

}  // namespace webshell::detail
