/*
 * Hashes a verifier with OpenSSL's one-shot digest call and passes the bytes to lower_hex,
 * throwing when the call fails or the length is not 32.
 */
#include "signin/challenge.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "signin/random_hex.hpp"

namespace orvantis::signin {

std::string challenge_for(std::string_view verifier) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_Digest(verifier.data(), verifier.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size())
    throw std::runtime_error("SHA-256 is not available");
  return lower_hex(digest);
}

}  // namespace orvantis::signin
