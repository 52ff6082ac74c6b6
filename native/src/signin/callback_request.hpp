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
// pieces without "=" are skipped; values are decoded with percent_decode. Never fails.
CallbackParams parse_callback_request(std::string_view request);

}  // namespace orvantis::signin
