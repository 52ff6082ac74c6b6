/*
 * Parses with exceptions turned off, so text that is not JSON yields a discarded value, which is
 * no object and ends as "".
 */
#include "signin/start_payload.hpp"

#include <nlohmann/json.hpp>

namespace orvantis::signin {

std::string request_id_of(std::string_view payload) {
  const nlohmann::json value = nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return "";
  auto member = value.find("requestId");
  if (member == value.end() || !member->is_string()) return "";
  return member->get<std::string>();
}

}  // namespace orvantis::signin
