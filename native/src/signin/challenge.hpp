#pragma once

#include <string>
#include <string_view>

namespace orvantis::signin {

// The proof-key challenge of a verifier: the SHA-256 digest of its bytes as 64 lowercase
// hexadecimal digits (not Base64).
std::string challenge_for(std::string_view verifier);

}  // namespace orvantis::signin
