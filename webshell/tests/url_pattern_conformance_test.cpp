// URL patterns against the web platform's shared test data (urlpatterntestdata.json),
// for the cases within what the shell supports: literal text and "*". A case is outside
// when its pattern uses more (the compiler says so with UnsupportedUrlPattern), passes
// options, or calls the pattern in a form this API does not have (parts together with
// a separate base URL). Every other case must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "conformance_data.hpp"
#include "missing_conformance.hpp"
#include "webshell/url/url.hpp"
#include "webshell/url/url_pattern.hpp"

namespace {

using webshell::UrlPart;
using webshell::UrlPattern;
using webshell::UrlPatternInit;
using Json = nlohmann::json;

UrlPatternInit init_from(const Json& object) {
  UrlPatternInit init;
  for (UrlPart p : webshell::URL_PARTS)
    if (object.contains(to_string(p))) init[p] = object[std::string(to_string(p))].get<std::string>();
  if (object.contains("baseURL")) init.base_url = object["baseURL"].get<std::string>();
  return init;
}

// The pattern text the data expects for a part it does not spell out, worked out the
// way the data's own harness does.
std::string implied_part(const Json& c, UrlPart part) {
  const Json& first = c["pattern"].empty() ? Json::object() : c["pattern"][0];
  const std::string name(to_string(part));
  if (c.contains("exactly_empty_components")) {
    const auto& empty = c["exactly_empty_components"];
    if (std::find(empty.begin(), empty.end(), name) != empty.end()) return "";
  }
  if (first.is_object() && first.contains(name)) return first[name].get<std::string>();
  static const std::map<UrlPart, std::vector<std::string>> earlier{
      {UrlPart::protocol, {}},
      {UrlPart::username, {}},
      {UrlPart::password, {}},
      {UrlPart::hostname, {"protocol"}},
      {UrlPart::port, {"protocol", "hostname"}},
      {UrlPart::pathname, {"protocol", "hostname", "port"}},
      {UrlPart::search, {"protocol", "hostname", "port", "pathname"}},
      {UrlPart::hash, {"protocol", "hostname", "port", "pathname", "search"}},
  };
  if (first.is_object())
    for (const std::string& e : earlier.at(part))
      if (first.contains(e)) return "*";
  std::optional<std::string> base;
  if (first.is_object() && first.contains("baseURL")) base = first["baseURL"].get<std::string>();
  if (c["pattern"].size() > 1 && c["pattern"][1].is_string()) base = c["pattern"][1].get<std::string>();
  if (base && part != UrlPart::username && part != UrlPart::password) {
    auto url = webshell::Url::parse(*base);
    switch (part) {
      case UrlPart::protocol: return std::string(url->scheme());
      case UrlPart::hostname: return std::string(url->host());
      case UrlPart::port: return url->port() ? std::to_string(*url->port()) : "";
      case UrlPart::pathname: return std::string(url->path());
      case UrlPart::search: return std::string(url->query().value_or(""));
      case UrlPart::hash: return std::string(url->fragment().value_or(""));
      default: break;
    }
  }
  return "*";
}

enum class Outcome { pass, outside };

// Throws nothing; records failures with EXPECT.
Outcome run_case(const Json& c, const std::string& label) {
  const Json& pattern = c["pattern"];
  for (std::size_t i = 1; i < pattern.size(); ++i)
    if (pattern[i].is_object()) return Outcome::outside;  // options
  if (!pattern.empty() && pattern[0].is_object() && pattern.size() > 1) return Outcome::outside;

  const bool expect_error = c.contains("expected_obj") && c["expected_obj"] == "error";
  std::optional<UrlPattern> compiled;
  try {
    if (pattern.empty())
      compiled = UrlPattern::compile(UrlPatternInit{});
    else if (pattern[0].is_object())
      compiled = UrlPattern::compile(init_from(pattern[0]));
    else if (pattern.size() > 1)
      compiled = UrlPattern::compile(pattern[0].get<std::string>(), pattern[1].get<std::string>());
    else
      compiled = UrlPattern::compile(pattern[0].get<std::string>());
  } catch (const webshell::UnsupportedUrlPattern&) {
    return Outcome::outside;
  } catch (const webshell::UrlPatternError& e) {
    EXPECT_TRUE(expect_error) << label << ": " << e.what();
    return Outcome::pass;
  }
  if (expect_error) {
    ADD_FAILURE() << label << ": compiled, but the data expects an error";
    return Outcome::pass;
  }

  for (UrlPart p : webshell::URL_PARTS) {
    const std::string name(to_string(p));
    std::string expected = c.contains("expected_obj") && c["expected_obj"].contains(name)
                               ? c["expected_obj"][name].get<std::string>()
                               : implied_part(c, p);
    EXPECT_EQ(compiled->part(p), expected) << label << ": pattern of " << name;
  }

  if (!c.contains("inputs")) return Outcome::pass;
  const Json& inputs = c["inputs"];
  if (inputs.empty() || (inputs[0].is_object() && inputs.size() > 1)) return Outcome::outside;
  std::optional<webshell::UrlPatternMatch> match;
  if (inputs[0].is_object())
    match = compiled->exec(init_from(inputs[0]));
  else if (inputs.size() > 1)
    match = compiled->exec(inputs[0].get<std::string>(), inputs[1].get<std::string>());
  else
    match = compiled->exec(inputs[0].get<std::string>());

  const Json& expected = c["expected_match"];
  if (expected.is_null()) {
    EXPECT_FALSE(match) << label << ": matched, expected no match";
    return Outcome::pass;
  }
  if (!match) {
    ADD_FAILURE() << label << ": no match, expected one";
    return Outcome::pass;
  }
  for (UrlPart p : webshell::URL_PARTS) {
    const std::string name(to_string(p));
    Json want = expected.contains(name) ? expected[name] : Json{{"input", ""}, {"groups", {{"0", ""}}}};
    if (!expected.contains(name) && implied_part(c, p).empty()) want["groups"] = Json::object();
    Json got{{"input", (*match)[static_cast<std::size_t>(p)].input}, {"groups", Json::object()}};
    const auto& groups = (*match)[static_cast<std::size_t>(p)].groups;
    for (std::size_t g = 0; g < groups.size(); ++g) got["groups"][std::to_string(g)] = groups[g];
    EXPECT_EQ(got, want) << label << ": match of " << name;
  }
  return Outcome::pass;
}

TEST(UrlPatternConformance, CasesWithinLiteralTextAndWildcards) {
  auto cases = webshell::testing::load_conformance("urlpatterntestdata.json");
  if (!cases) return webshell::testing::missing_conformance_data();
  int within = 0, outside = 0;
  for (const Json& c : *cases) {
    if (!c.is_object()) continue;
    std::string label =
        "pattern " + c["pattern"].dump() + (c.contains("inputs") ? " inputs " + c["inputs"].dump() : "");
    (run_case(c, label) == Outcome::pass ? within : outside)++;
  }
  std::printf("%d cases within the supported subset, %d outside it\n", within, outside);
  EXPECT_GT(within, 100) << "most of the data should be within reach";
}

}  // namespace
