#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webshell::detail {

// What a starting copy sends the running copy: its launch, and the desktop's token that
// lets the running copy bring a window forward for this launch (empty when there is none).
struct HandOver {
  std::vector<std::string> args;
  std::string cwd;
  std::string activation_token;
  friend bool operator==(const HandOver&, const HandOver&) = default;
};

// A hand-over comes from another process, so the running copy reads at most this much of
// one. A real command line is far shorter; the kernel caps it at a few MiB with the
// environment.
inline constexpr std::size_t MAX_HAND_OVER_BYTES = std::size_t{1} << 20;

// One JSON object: {"version":1,"args":[...],"cwd":"...","activationToken":"..."}. Bytes
// that are not UTF-8 are sent as U+FFFD.
std::string encode_hand_over(const HandOver& message);

// Nothing unless `text` is exactly such an object: every member present and of its type,
// no other member, at least one argument, and no NUL character in any text.
std::optional<HandOver> decode_hand_over(std::string_view text);

}  // namespace webshell::detail
