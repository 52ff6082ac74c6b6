#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace webshell {

// Returned by next_code_point for a malformed sequence.
inline constexpr char32_t INVALID_UTF8 = 0x110000;

// Decodes the code point at `pos` and moves `pos` past it. A malformed sequence gives
// INVALID_UTF8 and moves `pos` past its longest valid prefix (at least one byte), the
// way the Encoding Standard's decoder counts one U+FFFD per fault. `pos` must be less
// than text.size().
char32_t next_code_point(std::string_view text, std::size_t& pos);

bool is_valid_utf8(std::string_view text);

// `text` with every malformed sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

void append_utf8(std::string& out, char32_t code_point);

}  // namespace webshell
