#pragma once

#include <string>
#include <string_view>

namespace orvantis::signin {

// The loopback listener's whole answer to a request: status 200, an HTML body that may
// not be cached, and the connection closed after it.
std::string http_response(std::string_view html_body);

}  // namespace orvantis::signin
