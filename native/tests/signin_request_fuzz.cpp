// libFuzzer target: arbitrary bytes as a browser's request, and as a query value. Beyond
// not crashing, everything handed on must be valid UTF-8, since it goes into JSON events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "signin/callback_request.hpp"
#include "signin/utf8_text.hpp"

namespace {

void require_text(const std::string& value) {
  if (orvantis::signin::utf8_lossy(value) != value) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The way the callback loop reads a request.
  const std::string request = orvantis::signin::utf8_lossy(bytes);
  require_text(request);
  const orvantis::signin::CallbackParams params = orvantis::signin::parse_callback_request(request);
  if (params.code) require_text(*params.code);
  if (params.state) require_text(*params.state);

  const std::string decoded = orvantis::signin::decode_query_value(bytes);
  require_text(decoded);
  // One byte in gives at most one U+FFFD (three bytes) out.
  if (decoded.size() > 3 * bytes.size()) std::abort();
  return 0;
}
