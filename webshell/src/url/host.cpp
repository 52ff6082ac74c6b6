#include "host.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "host_chars.hpp"
#include "idna.hpp"
#include "text/percent_encode.hpp"
#include "webshell/text/percent_decode.hpp"
#include "webshell/text/utf8.hpp"

namespace webshell::detail {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Numbers beyond 32 bits only need to be recognised as too large.
constexpr std::uint64_t TOO_LARGE = std::uint64_t{1} << 33;

// One part of an IPv4 address: decimal, "0x" hexadecimal or "0" octal. Nothing when
// the number holds a digit the radix does not have.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  // IPv4 number parser, step 1: empty
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    // step 4: "0x" or "0X"
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    // step 5: a leading "0"
    radix = 8;
    part.remove_prefix(1);
  }
  // Step 6 (nothing left is 0) falls out of the loop.
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = hex_value(c);
    // step 7: not a radix-R digit
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    value = std::min(value * radix + static_cast<unsigned>(digit), TOO_LARGE);
  }
  return value;
}

// Splits on "." into at most `max` parts; more parts than that give nothing.
template <std::size_t N>
std::optional<std::size_t> split_dots(std::string_view input, std::array<std::string_view, N>& parts) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = input.find('.', start);
    if (count == N) return std::nullopt;
    parts[count++] = input.substr(start, dot == input.npos ? input.npos : dot - start);
    if (dot == input.npos) return count;
    start = dot + 1;
  }
}

bool ends_in_a_number(std::string_view input) {
  if (input.ends_with('.')) {
    // ends in a number checker, step 2: the last part is empty
    input.remove_suffix(1);
    if (input.empty()) return false;
  }
  // step 3
  std::string_view last = input.substr(input.rfind('.') + 1);  // npos + 1 == 0
  // step 4: only ASCII digits
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
  // steps 5-6: an IPv4 number
  return parse_ipv4_number(last).has_value();
}

std::optional<UrlError> parse_ipv4(std::string_view input, ParsedHost& out) {
  // IPv4 parser, step 2: drop an empty last part unless it is the only one
  if (input.ends_with('.') && input.size() > 1) input.remove_suffix(1);
  // steps 1 and 3: split, more than four parts
  std::array<std::string_view, 4> parts;
  auto count = split_dots(input, parts);
  if (!count) return UrlError::invalid_ipv4_address;
  std::array<std::uint64_t, 4> numbers{};
  for (std::size_t i = 0; i < *count; ++i) {
    // step 5.2: a part is no IPv4 number
    auto n = parse_ipv4_number(parts[i]);
    if (!n) return UrlError::invalid_ipv4_address;
    numbers[i] = *n;
  }
  // steps 8-9: the last number too large for the bytes left
  std::uint64_t address = numbers[*count - 1];
  if (address >= (std::uint64_t{1} << (8 * (5 - *count)))) return UrlError::invalid_ipv4_address;
  for (std::size_t i = 0; i + 1 < *count; ++i) {
    // step 7: any but the last above 255; step 11: add it in
    if (numbers[i] > 255) return UrlError::invalid_ipv4_address;
    address += numbers[i] << (8 * (3 - i));
  }
  // Step 12, serialised as the host serializer does.
  out.kind = HostKind::ipv4;
  out.text.clear();
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.text += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out.text.push_back('.');
  }
  return std::nullopt;
}

std::optional<UrlError> parse_ipv6(std::string_view input, ParsedHost& out) {
  std::array<std::uint16_t, 8> pieces{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
  auto fail = [] { return UrlError::invalid_ipv6_address; };
  if (at(p) == ':') {
    // IPv6 parser, step 5: a leading ":" must be "::"
    if (at(p + 1) != ':') return fail();
    p += 2;
    compress = ++piece;
  }
  // step 6: until EOF
  while (p < input.size()) {
    // step 6.1: all eight pieces taken
    if (piece == 8) return fail();
    if (at(p) == ':') {
      // step 6.2: "::"; a second one fails
      if (compress) return fail();
      ++p;
      compress = ++piece;
      continue;
    }
    // steps 6.3-6.4: up to four hex digits
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && p < input.size() && hex_value(input[p]) >= 0) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(input[p]));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // step 6.5: "." - an IPv4 address in the last two pieces
      // steps 6.5.1-6.5.3: no digits before it, or no room for two pieces
      if (length == 0) return fail();
      p -= length;
      if (piece > 6) return fail();
      int numbers_seen = 0;
      // step 6.5.5: until EOF
      while (p < input.size()) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          // step 6.5.5.2: a "." between numbers, at most four numbers
          if (at(p) == '.' && numbers_seen < 4)
            ++p;
          else
            return fail();
        }
        // step 6.5.5.3: not a digit
        if (!is_digit(at(p))) return fail();
        // step 6.5.5.4: decimal, no leading zero, at most 255
        while (is_digit(at(p))) {
          int number = at(p) - '0';
          if (ipv4_piece == -1)
            ipv4_piece = number;
          else if (ipv4_piece == 0)
            return fail();
          else
            ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return fail();
          ++p;
        }
        // steps 6.5.5.5-6.5.5.7
        pieces[piece] = static_cast<std::uint16_t>(pieces[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      // steps 6.5.6-6.5.7: exactly four numbers
      if (numbers_seen != 4) return fail();
      break;
    }
    if (at(p) == ':') {
      // step 6.6: ":" must not end the input
      ++p;
      if (p == input.size()) return fail();
    } else if (p < input.size()) {
      // step 6.7: anything else
      return fail();
    }
    // steps 6.8-6.9
    pieces[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // step 7: move the pieces after "::" to the end
    std::size_t swaps = piece - *compress;
    for (std::size_t i = 7; i != 0 && swaps > 0; --i, --swaps)
      std::swap(pieces[i], pieces[*compress + swaps - 1]);
  } else if (piece != 8) {
    // step 8: no "::" and fewer than eight pieces
    return fail();
  }

  // Serialise as the host serializer does: the first longest run of two or more zero pieces becomes "::".
  std::size_t best_start = 8, best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr char HEX[] = "0123456789abcdef";
  out.kind = HostKind::ipv6;
  out.text.assign(1, '[');
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      out.text += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned digit = (pieces[i] >> shift) & 0xF;
      if (leading && digit == 0 && shift > 0) continue;
      leading = false;
      out.text.push_back(HEX[digit]);
    }
    if (i != 7) out.text.push_back(':');
  }
  out.text.push_back(']');
  return std::nullopt;
}

std::optional<UrlError> parse_opaque_host(std::string_view input, ParsedHost& out) {
  // opaque-host parser, step 1: a forbidden host code point (steps 2-3 are only validation errors)
  for (char c : input)
    if (is_forbidden_host_char(c)) return UrlError::invalid_host_character;
  // step 4
  out.kind = input.empty() ? HostKind::empty : HostKind::opaque;
  out.text.clear();
  percent_encode_append(out.text, input, EncodeSet::c0_control);
  return std::nullopt;
}

}  // namespace

std::optional<UrlError> parse_host(std::string_view input, bool opaque, ParsedHost& out) {
  if (input.starts_with('[')) {
    // host parser, step 1: "[" needs a closing "]"; IPv6 parse what is between
    if (!input.ends_with(']') || input.size() < 2) return UrlError::invalid_ipv6_address;
    return parse_ipv6(input.substr(1, input.size() - 2), out);
  }
  // step 2: opaque
  if (opaque) return parse_opaque_host(input, out);
  // Steps 4-8 come twice: for the common case, ASCII with nothing to decode, and then in general.
  if (!input.empty() && input.find('%') == std::string_view::npos &&
      std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // steps 4-6: domain to ASCII only lower-cases such a name, then checks its code points
    out.text.assign(input);
    for (char& c : out.text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (std::any_of(out.text.begin(), out.text.end(), [](char c) { return is_forbidden_domain_char(c); }))
      return UrlError::invalid_domain_character;
    // step 7: ends in a number
    if (ends_in_a_number(out.text)) return parse_ipv4(std::string(out.text), out);
    // step 8
    out.kind = HostKind::domain;
    return std::nullopt;
  }
  // step 4: percent-decode, then UTF-8 decode without BOM
  std::string decoded = percent_decode(input, PlusSign::itself);
  if (!is_valid_utf8(decoded)) decoded = replace_invalid_utf8(decoded);
  // steps 5-6: domain to ASCII
  std::optional<std::string> ascii = domain_to_ascii(decoded);
  if (!ascii) {
    bool forbidden = false;  // tell a bad character from a failed IDNA step
    for (char c : decoded) forbidden = forbidden || is_forbidden_domain_char(c);
    return forbidden ? UrlError::invalid_domain_character : UrlError::invalid_domain_name;
  }
  // step 7: ends in a number
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii, out);
  // step 8
  out.kind = HostKind::domain;
  out.text = std::move(*ascii);
  return std::nullopt;
}

}  // namespace webshell::detail
