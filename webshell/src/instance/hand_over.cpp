/*
 * Writes a launch as one compact JSON object and reads it back. Encoding replaces what cannot be
 * sent, while decoding refuses the whole message at the first thing out of shape. The activation
 * token gets the same plausibility test both ways, and failing it costs only the token.
 */
#include "hand_over.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

#include "text/json_depth.hpp"
#include "webshell/base/page_bounds.hpp"

namespace webshell::detail {
namespace {

constexpr std::uint64_t VERSION = 1;

std::optional<std::string> text_of(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  // Arguments, folders and tokens are C strings where they come from and where they go.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

}  // namespace

bool plausible_activation_token(std::string_view token) {
  // An empty token passes; bytes above 0x7e fail even where char is signed, being negative there.
  return token.size() <= MAX_ACTIVATION_TOKEN_BYTES &&
         std::ranges::all_of(token, [](char c) { return c >= 0x20 && c <= 0x7e; });
}

std::string encode_hand_over(const HandOver& message) {
  nlohmann::json object = {
      {"version", VERSION},
      {"args", message.args},
      {"cwd", message.cwd},
      {"activationToken",
       plausible_activation_token(message.activation_token) ? message.activation_token : std::string()}};
  // Without the replace handler, dump() would throw on text that is not UTF-8.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<HandOver> decode_hand_over(std::string_view text) {
  if (!json_depth_within(text, MAX_JSON_DEPTH)) return std::nullopt;
  // Malformed text gives a discarded value, which the object check below turns away.
  nlohmann::json object = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) return std::nullopt;
  auto version = object.find("version");
  auto args = object.find("args");
  auto cwd = object.find("cwd");
  auto token = object.find("activationToken");
  // The count catches unknown members: version, args, cwd and a stranger make four where three are
  // expected.
  const std::size_t members = token == object.end() ? 3 : 4;
  if (object.size() != members || version == object.end() || args == object.end() || cwd == object.end())
    return std::nullopt;
  // A version of -1 or 1.0 is not stored as unsigned, so it is refused before get().
  if (!version->is_number_unsigned() || version->get<std::uint64_t>() != VERSION) return std::nullopt;
  if (!args->is_array() || args->empty()) return std::nullopt;

  HandOver message;
  message.args.reserve(args->size());
  for (const nlohmann::json& arg : *args) {
    std::optional<std::string> value = text_of(arg);
    if (!value) return std::nullopt;
    message.args.push_back(std::move(*value));
  }
  std::optional<std::string> folder = text_of(*cwd);
  if (!folder) return std::nullopt;
  message.cwd = std::move(*folder);
  if (token != object.end()) {
    std::optional<std::string> activation = text_of(*token);
    if (!activation) return std::nullopt;
    if (plausible_activation_token(*activation)) message.activation_token = std::move(*activation);
  }
  return message;
}

}  // namespace webshell::detail
