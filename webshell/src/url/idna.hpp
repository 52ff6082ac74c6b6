#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webshell::detail {

// The URL Standard's "domain to ASCII" with beStrict false: UTS 46 ToASCII through ICU
// with nontransitional processing, CheckBidi and CheckJoiners on, CheckHyphens,
// UseSTD3ASCIIRules and VerifyDnsLength off. `domain` is UTF-8 (malformed sequences
// already replaced). Nothing when processing fails, the result is empty, or the result
// holds a forbidden domain code point.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace webshell::detail
