/*
 * Decides by one table lookup whether a byte must be percent-encoded, and appends text encoded
 * that way. The table has an entry for each byte value, in which bit n stands for the EncodeSet
 * whose value is n.
 */
#include "text/percent_encode.hpp"

#include <array>
#include <cstdint>

namespace webshell::detail {
namespace {

constexpr std::uint8_t bit(EncodeSet set) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set));
}

// One bit per set for every byte, built once at compile time from the sets' definitions.
constexpr std::array<std::uint8_t, 256> build_sets() {
  std::array<std::uint8_t, 256> table{};
  auto add = [&](std::string_view chars, std::initializer_list<EncodeSet> sets) {
    for (char c : chars)
      for (EncodeSet s : sets) table[static_cast<unsigned char>(c)] |= bit(s);
  };
  // Bits 0 to 6, one for each of the seven sets; a further set needs its bit added here as well.
  constexpr std::uint8_t all = 0x7F;
  for (unsigned b = 0; b < 256; ++b)
    if (b < 0x20 || b > 0x7E) table[b] = all;
  using enum EncodeSet;
  add(" \"<>", {fragment, query, special_query, path, userinfo, component});
  add("`", {fragment, path, userinfo, component});
  // This gives "#" the bits 2 to 6, or 0x7C, so it stays literal in a fragment.
  add("#", {query, special_query, path, userinfo, component});
  add("'", {special_query});
  add("?^{}", {path, userinfo, component});
  add("/:;=@[\\]|", {userinfo, component});
  add("$%&+,", {component});
  return table;
}

constexpr std::array<std::uint8_t, 256> SETS = build_sets();

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  return (SETS[byte] & bit(set)) != 0;
}

void percent_encode_append(std::string& out, unsigned char byte, EncodeSet set) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  // "%" is only in the component set, so "%20" passes unchanged through the others but becomes
  // "%2520" in that one.
  if (!in_encode_set(byte, set)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  out.push_back('%');
  out.push_back(HEX[byte >> 4]);
  out.push_back(HEX[byte & 0x0F]);
}

void percent_encode_append(std::string& out, std::string_view text, EncodeSet set) {
  for (char c : text) percent_encode_append(out, static_cast<unsigned char>(c), set);
}

}  // namespace webshell::detail
