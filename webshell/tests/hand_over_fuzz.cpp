// libFuzzer target: a hand-over comes from any local process, so decoding must take any
// bytes without a fault, and what it accepts must encode back to the same message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "instance/hand_over.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto message = webshell::detail::decode_hand_over(text)) {
    auto again = webshell::detail::decode_hand_over(webshell::detail::encode_hand_over(*message));
    if (!again || *again != *message) __builtin_trap();
  }
  return 0;
}
