/*
 * Reads a semantic version strictly and writes it back as text. Parsing peels parts off the end:
 * the build after the first "+", then the pre-release after the first "-", and what remains must
 * be three numbers. Every refusal throws std::invalid_argument quoting the whole text, which is
 * why the checking helpers take it beside the part they look at.
 */
#include "webshell/text/semver.hpp"

#include <charconv>
#include <stdexcept>

namespace webshell {
namespace {

[[noreturn]] void fail(std::string_view text, std::string_view why) {
  throw std::invalid_argument("invalid semantic version \"" + std::string(text) + "\": " + std::string(why));
}

std::uint64_t parse_number(std::string_view whole, std::string_view part) {
  if (part.empty()) fail(whole, "empty number");
  // "0" alone passes, "01" does not.
  if (part.size() > 1 && part.front() == '0') fail(whole, "leading zero");
  std::uint64_t value = 0;
  auto [end, err] = std::from_chars(part.data(), part.data() + part.size(), value);
  // from_chars stops at the first character that is no digit, so the end must be compared too:
  // "1x" yields 1 but is refused. A number beyond 64 bits comes back as an error.
  if (err != std::errc{} || end != part.data() + part.size()) fail(whole, "not a number");
  return value;
}

// Dot-separated identifiers of [0-9A-Za-z-]; numeric ones without leading zeros when
// `numeric_rules` (pre-release) is set.
void check_identifiers(std::string_view whole, std::string_view part, bool numeric_rules) {
  std::size_t start = 0;
  while (true) {
    std::size_t dot = part.find('.', start);
    std::string_view id = part.substr(start, dot == std::string_view::npos ? part.npos : dot - start);
    // Catches a bare "+" or "-", a doubled dot and a trailing dot, as each leaves an empty piece.
    if (id.empty()) fail(whole, "empty identifier");
    bool digits_only = true;
    for (char c : id) {
      bool digit = c >= '0' && c <= '9';
      bool alnum = digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!alnum) fail(whole, "invalid character in identifier");
      digits_only = digits_only && digit;
    }
    if (numeric_rules && digits_only && id.size() > 1 && id.front() == '0') fail(whole, "leading zero");
    if (dot == std::string_view::npos) return;
    start = dot + 1;
  }
}

}  // namespace

SemVer SemVer::parse(std::string_view text) {
  SemVer v;
  std::string_view core = text;
  // The build must go first because it may hold "-" itself: "1.0.0+a-b" has no pre-release.
  if (auto plus = core.find('+'); plus != core.npos) {
    v.build = std::string(core.substr(plus + 1));
    check_identifiers(text, v.build, false);
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != core.npos) {
    v.pre_release = std::string(core.substr(dash + 1));
    check_identifiers(text, v.pre_release, true);
    core = core.substr(0, dash);
  }
  auto dot1 = core.find('.');
  auto dot2 = dot1 == core.npos ? core.npos : core.find('.', dot1 + 1);
  if (dot2 == core.npos) fail(text, "expected major.minor.patch");
  v.major = parse_number(text, core.substr(0, dot1));
  v.minor = parse_number(text, core.substr(dot1 + 1, dot2 - dot1 - 1));
  v.patch = parse_number(text, core.substr(dot2 + 1));
  return v;
}

std::string SemVer::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) s += "-" + pre_release;
  if (!build.empty()) s += "+" + build;
  return s;
}

}  // namespace webshell
