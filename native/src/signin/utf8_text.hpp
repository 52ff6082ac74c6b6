#pragma once

#include <string>
#include <string_view>

namespace orvantis::signin {

// Bytes from the network as UTF-8 text: valid sequences are kept, and each maximal invalid
// sequence becomes one U+FFFD, as browsers decode. Never fails.
std::string utf8_lossy(std::string_view bytes);

}  // namespace orvantis::signin
