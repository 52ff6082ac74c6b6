#include "signin/random_hex.hpp"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace orvantis::signin {

std::string random_hex() {
  // OpenSSL keeps a generator per thread, seeded and reseeded from the kernel.
  std::array<std::uint8_t, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("no random bytes from the operating system");
  return lower_hex(bytes);
}

std::string lower_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    hex.push_back(DIGITS[byte >> 4]);
    hex.push_back(DIGITS[byte & 0x0f]);
  }
  return hex;
}

}  // namespace orvantis::signin
