#include "signin/callback_request.hpp"

#include <unicode/uchar.h>

#include "signin/utf8_text.hpp"
#include "webshell/text/percent_decode.hpp"
#include "webshell/text/utf8.hpp"

namespace orvantis::signin {
namespace {

std::string_view request_line(std::string_view request) {
  std::string_view line = request.substr(0, request.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Steps `i` over one code point; true when it has the Unicode White_Space property.
bool next_is_space(std::string_view text, std::size_t& i) {
  const char32_t c = webshell::next_code_point(text, i);
  return c != webshell::INVALID_UTF8 && u_isUWhiteSpace(static_cast<UChar32>(c));
}

// The second of the pieces left when `line` is split at runs of white space (white space
// at either end makes no empty piece); empty when there are fewer than two pieces.
std::string_view request_target(std::string_view line) {
  constexpr std::size_t NO_PIECE = std::string_view::npos;
  int pieces_before = 0;
  std::size_t piece_start = NO_PIECE;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t at = i;
    if (!next_is_space(line, i)) {
      if (piece_start == NO_PIECE) piece_start = at;
    } else if (piece_start != NO_PIECE) {
      if (pieces_before == 1) return line.substr(piece_start, at - piece_start);
      ++pieces_before;
      piece_start = NO_PIECE;
    }
  }
  return pieces_before == 1 && piece_start != NO_PIECE ? line.substr(piece_start) : std::string_view{};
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
        params.state = decode_query_value(piece.substr(eq + 1));
      else if (name == "code")
        params.code = decode_query_value(piece.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return params;
}

std::string decode_query_value(std::string_view value) {
  return utf8_lossy(webshell::percent_decode(value, webshell::PlusSign::space));
}

}  // namespace orvantis::signin
