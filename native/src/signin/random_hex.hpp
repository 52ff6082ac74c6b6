#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvantis::signin {

// 32 fresh bytes from the operating system's secure random source, written as 64
// lowercase hexadecimal digits. Throws std::runtime_error if the source fails, which it
// does not once the system is running.
std::string random_hex();

// Each byte as two lowercase hexadecimal digits, zero-padded, in order.
std::string lower_hex(std::span<const std::uint8_t> bytes);

}  // namespace orvantis::signin
