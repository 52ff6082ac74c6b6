#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvantis::signin {

// What a browser's callback request carries: the decoded values of the last "code" and
// the last "state" pair of its query, each absent when no such pair was there.
struct CallbackParams {
  std::optional<std::string> code;
  std::optional<std::string> state;
};

// Reads the request line of `request` (UTF-8 text: the bytes read, see utf8_lossy) and
// takes "code" and "state" from the query of its target. Only the target is looked at:
// method, path, version and header lines do not matter, and a request with no target or
// no query carries nothing. Pair names are matched exactly (case-sensitive, not decoded);
// pieces without "=" are skipped; values are decoded with decode_query_value. Never fails.
CallbackParams parse_callback_request(std::string_view request);

// Form-style unescaping of one query value: "%" and two hexadecimal digits become that
// byte, "+" becomes a space, every other byte (a "%" that starts no escape included) stays.
// The result is read as UTF-8, invalid sequences becoming U+FFFD. "%2B" gives "+", which is
// not turned into a space. Never fails.
std::string decode_query_value(std::string_view value);

}  // namespace orvantis::signin
