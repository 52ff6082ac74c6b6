#include "url_fields.hpp"

#include <string>

namespace webshell::testing {

nlohmann::ordered_json url_fields(const Url& url) {
  auto with_prefix = [](char prefix, std::optional<std::string_view> part) {
    return part && !part->empty() ? prefix + std::string(*part) : std::string();
  };
  std::string port = url.port() ? std::to_string(*url.port()) : std::string();
  std::string host(url.host());
  if (!port.empty()) host += ":" + port;
  nlohmann::ordered_json out;
  out["href"] = url.href();
  out["origin"] = url.origin();
  out["protocol"] = std::string(url.scheme()) + ":";
  out["username"] = url.username();
  out["password"] = url.password();
  out["host"] = host;
  out["hostname"] = url.host();
  out["port"] = port;
  out["pathname"] = url.path();
  out["search"] = with_prefix('?', url.query());
  out["hash"] = with_prefix('#', url.fragment());
  return out;
}

}  // namespace webshell::testing
