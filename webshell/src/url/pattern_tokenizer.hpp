#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace webshell::detail {

// The URL Pattern Standard's tokens. Positions are byte offsets into the pattern text.
enum class TokenType : std::uint8_t {
  open,            // "{"
  close,           // "}"
  regexp,          // "(...)"
  name,            // ":name"
  character,       // any other code point
  escaped_char,    // "\" and the code point after it
  other_modifier,  // "?" or "+"
  asterisk,        // "*"
  end,
  invalid_char,  // lenient tokenizing only
};

struct Token {
  TokenType type;
  std::size_t index;
  std::string_view value;
};

enum class TokenizePolicy : std::uint8_t { strict, lenient };

// Splits a pattern into tokens; the list always ends with an `end` token. A strict
// tokenizer throws UrlPatternError where a lenient one emits `invalid_char`.
std::vector<Token> tokenize(std::string_view input, TokenizePolicy policy);

}  // namespace webshell::detail
