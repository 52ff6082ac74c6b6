#include "signin/callback_request.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "signin/percent_decode.hpp"

namespace orvantis::signin {
namespace {

std::string_view request_line(std::string_view request) {
  std::string_view line = request.substr(0, request.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Steps `i` over one code point; true when it has the Unicode White_Space property.
bool next_is_space(const std::uint8_t* s, std::int32_t& i, std::int32_t length) {
  UChar32 c;
  U8_NEXT(s, i, length, c);
  return c >= 0 && u_isUWhiteSpace(c);
}

// The second of the pieces left when `line` is split at runs of white space (white space
// at either end makes no empty piece); empty when there are fewer than two pieces.
std::string_view request_target(std::string_view line) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(line.data());
  // The line comes from a request of at most 8 KiB, well inside ICU's 32-bit offsets.
  const auto length = static_cast<std::int32_t>(line.size());
  auto piece = [&](std::int32_t from, std::int32_t to) {
    return line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  };
  int pieces_before = 0;
  std::int32_t piece_start = -1;
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t at = i;
    if (!next_is_space(s, i, length)) {
      if (piece_start < 0) piece_start = at;
    } else if (piece_start >= 0) {
      if (pieces_before == 1) return piece(piece_start, at);
      ++pieces_before;
      piece_start = -1;
    }
  }
  return pieces_before == 1 && piece_start >= 0 ? piece(piece_start, length) : std::string_view{};
}

}  // namespace

CallbackParams parse_callback_request(std::string_view request) {
  CallbackParams params;
  const std::string_view target = request_target(request_line(request));
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return params;
  std::string_view query = target.substr(question + 1);
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    const std::size_t eq = piece.find('=');
    if (eq != std::string_view::npos) {
      const std::string_view name = piece.substr(0, eq);
      if (name == "state")
        params.state = percent_decode(piece.substr(eq + 1));
      else if (name == "code")
        params.code = percent_decode(piece.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return params;
}

}  // namespace orvantis::signin
