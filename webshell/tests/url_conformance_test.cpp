// The URL parser against the web platform's shared test data (urltestdata.json and
// toascii.json). Cases that differ only because of the ICU on the build machine are
// listed with the reason; a listed case that starts passing fails the test, so the list
// cannot go stale.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "conformance_data.hpp"
#include "missing_conformance.hpp"
#include "url_fields.hpp"
#include "webshell/url/url.hpp"

namespace {

using webshell::Url;
using webshell::testing::load_conformance;

// Input text -> why it is expected to differ here.
const std::map<std::string, std::string>& known_differences() {
  // Debian 12's ICU 72 carries the IDNA mapping table of Unicode 15.0; the data follows a
  // newer one in which these code points changed.
  static const std::string ignored =
      "the newer IDNA table ignores this format character; Unicode 15.0 disallows it";
  static const std::string mapped = "the newer IDNA table maps this character; Unicode 15.0 disallows it";
  static const std::map<std::string, std::string> table{
      {"look\u180Eout.net", ignored},  // MONGOLIAN VOWEL SEPARATOR
      {"look\u206Bout.net", ignored},  // ACTIVATE SYMMETRIC SWAPPING
      {"\u04C0.com", mapped},          // CYRILLIC LETTER PALOCHKA, now mapped to its small form
      {"\u2183.com", mapped},          // ROMAN NUMERAL REVERSED ONE HUNDRED, now mapped to U+2184
      {"\U0002F868.com", mapped},      // CJK COMPATIBILITY IDEOGRAPH-2F868, now mapped to U+36FC
      // LATIN CAPITAL LETTER SHARP S maps to "ß" since Unicode 15.1, to "ss" before.
      {"\u1E9E.com", "Unicode 15.1 maps U+1E9E to U+00DF; Unicode 15.0 maps it to \"ss\""},
      {"\u1E9E.foo.com", "Unicode 15.1 maps U+1E9E to U+00DF; Unicode 15.0 maps it to \"ss\""},
  };
  return table;
}

std::string describe(const nlohmann::json& c) {
  std::string out = c["input"].dump();
  if (c.contains("base") && !c["base"].is_null()) out += " against " + c["base"].dump();
  return out;
}

// Empty when the case passes, else what went wrong.
std::string check_case(const nlohmann::json& c) {
  std::optional<Url> base;
  if (c.contains("base") && !c["base"].is_null()) {
    auto parsed = Url::parse(c["base"].get<std::string>());
    if (!parsed) return "the base does not parse";
    base = *std::move(parsed);
  }
  auto url = Url::parse(c["input"].get<std::string>(), base ? &*base : nullptr);
  if (c.value("failure", false)) return url ? "parsed as " + url->href() + ", expected failure" : "";
  if (!url) return "failed to parse";
  nlohmann::ordered_json got = webshell::testing::url_fields(*url);
  std::string problems;
  for (const auto& [field, value] : got.items()) {
    if (!c.contains(field)) continue;  // "origin" is left out for some cases
    if (c[field].get<std::string>() != value.get<std::string>())
      problems += field + ": got " + value.dump() + ", expected " + c[field].dump() + "; ";
  }
  return problems;
}

void run_cases(const nlohmann::json& cases, const std::function<std::string(const nlohmann::json&)>& check,
               const std::function<std::string(const nlohmann::json&)>& key) {
  int run = 0, listed = 0;
  for (const auto& c : cases) {
    if (!c.is_object()) continue;  // comments
    ++run;
    std::string problem = check(c);
    auto known = known_differences().find(key(c));
    if (known != known_differences().end()) {
      ++listed;
      EXPECT_FALSE(problem.empty()) << describe(c) << " is listed as a known difference (" << known->second
                                    << ") but passes now";
      continue;
    }
    EXPECT_TRUE(problem.empty()) << describe(c) << ": " << problem;
  }
  std::printf("%d cases, %d of them listed as known differences\n", run, listed);
}

TEST(UrlConformance, UrlTestData) {
  auto cases = load_conformance("urltestdata.json");
  if (!cases) return webshell::testing::missing_conformance_data();
  run_cases(*cases, check_case, [](const nlohmann::json& c) { return c["input"].get<std::string>(); });
}

TEST(UrlConformance, HostToAscii) {
  auto cases = load_conformance("toascii.json");
  if (!cases) return webshell::testing::missing_conformance_data();
  auto check = [](const nlohmann::json& c) -> std::string {
    auto url = Url::parse("https://" + c["input"].get<std::string>() + "/x");
    if (c["output"].is_null())
      return url ? "gave host " + std::string(url->host()) + ", expected failure" : "";
    if (!url) return "failed, expected " + c["output"].get<std::string>();
    return url->host() == c["output"].get<std::string>() ? "" : "gave host " + std::string(url->host());
  };
  run_cases(*cases, check, [](const nlohmann::json& c) { return c["input"].get<std::string>(); });
}

}  // namespace
