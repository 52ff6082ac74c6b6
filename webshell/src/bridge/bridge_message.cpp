/*
 * Turns the bridge's text messages into checked values, and native answers and events into text
 * for the page. Incoming text is a token line followed by an address or a call's JSON. Size, token
 * and nesting are checked in that order before any JSON is parsed, and whatever fails throws
 * std::invalid_argument. On the way out, broken UTF-8 in values, errors and payloads is replaced
 * instead of making the dump throw.
 */
#include "bridge_message.hpp"

#include <stdexcept>

#include "text/json_depth.hpp"

namespace webshell::detail {
namespace {

// The head counts the line break as well: 33 - 1 leaves the 32 digits.
constexpr std::size_t TOKEN_LENGTH = BRIDGE_TOKEN_HEAD - 1;

[[noreturn]] void invalid(const std::string& why) {
  throw std::invalid_argument("invalid bridge message: " + why);
}

nlohmann::json parse_object(std::string_view text, const char* what) {
  if (!json_depth_within(text, MAX_JSON_DEPTH))
    invalid(std::string(what) + " nests deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
  // Without exceptions, a syntax error gives a discarded value, which is not an object either, so
  // both cases end in the same error below.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) invalid(std::string(what) + " is not a JSON object");
  return value;
}

// The reference points into `object`, so it must be copied before that goes.
const std::string& string_member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) invalid(std::string("\"") + name + "\" is not a string");
  return it->get_ref<const std::string&>();
}

// The text up to the next line break, which is consumed.
std::string_view take_line(std::string_view& rest, const char* what) {
  std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) invalid(std::string("no ") + what);
  std::string_view line = rest.substr(0, end);
  // Skips the break too: "ab\ncd" returns "ab" and leaves "cd".
  rest.remove_prefix(end + 1);
  return line;
}

bool is_token(std::string_view token) {
  if (token.size() != TOKEN_LENGTH) return false;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Both kinds of message start with the document token on a line of its own.
std::string_view take_token(std::string_view& message) {
  if (message.size() > MAX_BRIDGE_MESSAGE_BYTES) invalid("too large");
  std::string_view token = take_line(message, "document token");
  if (!is_token(token)) invalid("bad document token");
  return token;
}

}  // namespace

std::string bridge_document_text(std::string_view token, std::string_view url) {
  std::string text;
  text.reserve(token.size() + url.size() + 1);
  text.append(token).append(1, '\n').append(url);
  return text;
}

std::string bridge_message_text(std::string_view token, std::string_view call) {
  std::string text;
  text.reserve(token.size() + call.size() + 1);
  text.append(token).append(1, '\n').append(call);
  return text;
}

BridgeDocument parse_bridge_document(std::string_view message) {
  BridgeDocument document;
  std::string_view rest = message;
  document.token = take_token(rest);
  // What remains must be one non-empty line; a second line break would mean the text is more than
  // an address.
  if (rest.empty() || rest.find('\n') != std::string_view::npos) invalid("bad address");
  document.url = rest;
  return document;
}

BridgeCallText split_bridge_call(std::string_view message) {
  BridgeCallText text;
  text.call = message;
  // take_token() moves text.call past the token line, leaving the JSON. Both views point into
  // `message`, which must outlive them.
  text.token = take_token(text.call);
  return text;
}

BridgeCall parse_bridge_call(std::string_view message) {
  return parse_bridge_call(split_bridge_call(message));
}

BridgeCall parse_bridge_call(const BridgeCallText& text) {
  BridgeCall call;
  call.token = text.token;
  nlohmann::json inner = parse_object(text.call, "the call");
  auto id = inner.find("id");
  // Only a JSON integer above zero passes: 0, -1, 1.0 and "1" are all refused, as is a missing id.
  if (id == inner.end() || !id->is_number_unsigned() || id->get<std::uint64_t>() == 0)
    invalid("\"id\" is not a positive whole number");
  call.id = id->get<std::uint64_t>();
  call.command = string_member(inner, "cmd");
  auto args = inner.find("args");
  if (args == inner.end() || args->is_null())
    call.args = nlohmann::json::object();
  else if (args->is_object())
    call.args = std::move(*args);
  else
    invalid("\"args\" is not an object");
  return call;
}

std::string reply_too_large(std::size_t bytes) {
  constexpr std::size_t MiB = 1024 * 1024;
  // Rounds up, so a reply slightly over a limit does not read as equal to it: 1048577 bytes are
  // reported as 2 MiB, not 1.
  return "the reply is too large: " + std::to_string((bytes + MiB - 1) / MiB) + " MiB, where at most " +
         std::to_string(MAX_REPLY_BYTES / MiB) + " MiB are sent";
}

std::string reply_value(std::uint64_t id, const nlohmann::json& value) {
  // The value is written where it lies, not copied into the envelope first: it may be large.
  std::string text = R"({"id":)" + std::to_string(id) + R"(,"ok":true,"value":)";
  text += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '}';
  // Measured on the finished text, so the envelope counts towards the limit as well as the value.
  if (text.size() > MAX_REPLY_BYTES) return reply_error(id, reply_too_large(text.size()));
  return text;
}

std::string reply_error(std::uint64_t id, std::string_view error) {
  return nlohmann::json{{"id", id}, {"ok", false}, {"error", error}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string event_delivery_script(std::string_view token, std::string_view event,
                                  const std::vector<std::uint64_t>& handlers, const nlohmann::json& payload) {
  const auto replace = nlohmann::json::error_handler_t::replace;
  // Encoded here as JSON and once more below as a string literal, so the script passes the event
  // on as text, not as an object.
  std::string detail = nlohmann::json{{"event", event}, {"handlers", handlers}, {"payload", payload}}.dump(
      -1, ' ', false, replace);
  // Both arguments are JSON string literals, which are valid script literals as they stand.
  return "__webshellDeliver(" + nlohmann::json(token).dump() + "," +
         nlohmann::json(detail).dump(-1, ' ', false, replace) + ");";
}

}  // namespace webshell::detail
