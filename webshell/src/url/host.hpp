#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "webshell/url/url.hpp"

namespace webshell::detail {

struct ParsedHost {
  HostKind kind = HostKind::none;
  std::string text;  // serialised
};

// The URL Standard's host parser: an IPv6 address in brackets; for a non-special scheme
// (`opaque`) an opaque host; otherwise a domain, run through IDNA, or an IPv4 address
// when it ends in a number. Writes the result into `out` and returns the failure, if any.
std::optional<UrlError> parse_host(std::string_view input, bool opaque, ParsedHost& out);

}  // namespace webshell::detail
