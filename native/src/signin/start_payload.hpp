#pragma once

#include <string>
#include <string_view>

namespace orvantis::signin {

// The request id of a "desktop-auth-start" payload (JSON text from the page): its string
// member "requestId", or "" when the payload is not JSON, not an object or has no such
// string. Every other member is ignored. Never fails, whatever the page sends.
std::string request_id_of(std::string_view payload);

}  // namespace orvantis::signin
