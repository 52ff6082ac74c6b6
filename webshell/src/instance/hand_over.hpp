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

// The longest activation token passed on. Desktops make short ones (an X11 start-up ID holds
// the program's name, a number and the host's name; Wayland compositors a short random text).
inline constexpr std::size_t MAX_ACTIVATION_TOKEN_BYTES = 512;

// Whether `token` looks like what a desktop makes: printable ASCII, at most
// MAX_ACTIVATION_TOKEN_BYTES. Any other text is no token at all to the toolkit.
bool plausible_activation_token(std::string_view token);

// One JSON object: {"version":1,"args":[...],"cwd":"...","activationToken":"..."}. Bytes
// that are not UTF-8 are sent as U+FFFD; a token that is not plausible is sent as "".
std::string encode_hand_over(const HandOver& message);

// Nothing unless `text` is exactly such an object: every member present and of its type
// (copies built before the token travelled leave "activationToken" out), no other member, at
// least one argument, and no NUL character in any text. A token that is not plausible is
// dropped, and the launch kept: its links count whatever its token.
std::optional<HandOver> decode_hand_over(std::string_view text);

}  // namespace webshell::detail
