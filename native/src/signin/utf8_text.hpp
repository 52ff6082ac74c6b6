#pragma once

#include <string>
#include <string_view>

#include "webshell/text/utf8.hpp"

namespace orvantis::signin {

// Bytes from the network as UTF-8 text: valid sequences are kept, and each maximal invalid
// sequence becomes one U+FFFD, as browsers decode. Never fails. The decoding is webshell's,
// the same one the address parser uses.
inline std::string utf8_lossy(std::string_view bytes) {
  return webshell::replace_invalid_utf8(bytes);
}

}  // namespace orvantis::signin
