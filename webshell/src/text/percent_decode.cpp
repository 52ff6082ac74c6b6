/*
 * Decodes "%XX" escapes in one pass, and "+" as a space when asked to; a malformed escape is
 * copied through as it stands.
 */
#include "webshell/text/percent_decode.hpp"

namespace webshell {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view input, PlusSign plus) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '+' && plus == PlusSign::space) {
      out.push_back(' ');
      continue;
    }
    // Both digits must lie inside the input: for "%4" at its end, hi stays -1, which also keeps
    // the next line from reading further.
    int hi = input[i] == '%' && i + 2 < input.size() ? hex_value(input[i + 1]) : -1;
    int lo = hi >= 0 ? hex_value(input[i + 2]) : -1;
    if (lo >= 0) {
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

}  // namespace webshell
