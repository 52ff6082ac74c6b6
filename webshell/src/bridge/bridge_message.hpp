#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace webshell::detail {

// One command call from a page, as the bridge's private script world hands it over.
struct BridgeCall {
  std::string token;  // identifies the calling document
  std::string url;    // the calling document's address, read in the private world
  std::uint64_t id = 0;
  std::string command;
  nlohmann::json args;  // an object; {} when the page passed none
};

// A call travels as three lines: the document token, the document's address (a serialised
// address has no line breaks) and the page's JSON text {id, cmd, args}, taken as it stands.
// Plain lines rather than a JSON wrapper: the call is neither escaped in the page nor
// parsed twice here, and every page call pays for both.
std::string bridge_message_text(std::string_view token, std::string_view url, std::string_view call);

// Throws std::invalid_argument naming what is wrong; the text comes from the page and is
// never trusted.
BridgeCall parse_bridge_call(std::string_view message);

// The answer to call `id`, as the page's interface expects it.
std::string reply_value(std::uint64_t id, const nlohmann::json& value);
std::string reply_error(std::uint64_t id, std::string_view error);

// The script that hands an event to the listeners `handlers` of the document `token`.
std::string event_delivery_script(std::string_view token, std::string_view event,
                                  const std::vector<std::uint64_t>& handlers, const nlohmann::json& payload);

}  // namespace webshell::detail
