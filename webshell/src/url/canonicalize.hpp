#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webshell::detail {

// The URL Pattern Standard's canonicalisation of single URL parts: each runs the URL
// parser on the component alone, the way a page's URL object sets one component, and throws
// UrlPatternError where the parser fails. Empty text stays empty.
std::string canonicalize_protocol(std::string_view value);
std::string canonicalize_username(std::string_view value);
std::string canonicalize_password(std::string_view value);
std::string canonicalize_hostname(std::string_view value);
std::string canonicalize_ipv6_hostname(std::string_view value);
// `protocol`, when given, decides which port is the default one (and is dropped).
std::string canonicalize_port(std::string_view value,
                              std::optional<std::string_view> protocol = std::nullopt);
std::string canonicalize_pathname(std::string_view value);
std::string canonicalize_opaque_pathname(std::string_view value);
std::string canonicalize_search(std::string_view value);
std::string canonicalize_hash(std::string_view value);

}  // namespace webshell::detail
