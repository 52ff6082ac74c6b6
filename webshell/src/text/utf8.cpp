/*
 * Decodes, checks, repairs and writes UTF-8. The check and the repair both loop over one strict
 * decoder, and they end because it moves the position on by at least one byte per call, even when
 * it fails.
 */
#include "webshell/text/utf8.hpp"

namespace webshell {

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Needs pos below text.size(): the first byte is read without a check.
  const unsigned lead = byte(pos++);
  if (lead < 0x80) return lead;
  std::size_t needed = 0;
  char32_t cp = 0;
  unsigned lower = 0x80, upper = 0xBF;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they fail below together with stray
  // continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // Refuses overlong forms: E0 9F BF would spell U+07FF, which fits in two bytes.
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;  // no surrogates
    needed = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
    needed = 3;
    cp = lead & 0x07;
  } else {
    return INVALID_UTF8;
  }
  for (std::size_t seen = 0; seen < needed; ++seen) {
    // The offending byte is not consumed, so the next call reads it as a lead: E2 82 41 gives one
    // failure and then "A".
    if (pos >= text.size() || byte(pos) < lower || byte(pos) > upper) return INVALID_UTF8;
    // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte(pos++) & 0x3F);
    lower = 0x80;
    upper = 0xBF;
  }
  return cp;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;  // ASCII, the usual case, without the decoder
      continue;
    }
    if (next_code_point(text, pos) == INVALID_UTF8) return false;
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t start = pos;
    // One replacement stands for each failed call, which may cover several bytes.
    if (next_code_point(text, pos) == INVALID_UTF8)
      append_utf8(out, 0xFFFD);
    else
      out.append(text.substr(start, pos - start));
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

}  // namespace webshell
