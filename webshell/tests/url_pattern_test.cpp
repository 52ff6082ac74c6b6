// Origin patterns as the permission grants use them, and what falls outside the
// supported pattern subset.
#include "webshell/url/url_pattern.hpp"

#include <gtest/gtest.h>

namespace {

using webshell::Url;
using webshell::UrlPart;
using webshell::UrlPattern;

bool matches(const UrlPattern& pattern, const char* address) {
  auto url = Url::parse(address);
  EXPECT_TRUE(url) << address;
  return url && pattern.test(*url);
}

struct Case {
  const char* address;
  bool match;
};

TEST(OriginPattern, ProductHostOverHttpsOnTheDefaultPortMatchesAnyPage) {
  const UrlPattern product = UrlPattern::origin("https://app.example");
  for (const Case& c : {
           Case{"https://app.example/", true},
           Case{"https://app.example/dashboard/x?tab=1#top", true},
           Case{"https://app.example:443/dashboard", true},
           Case{"https://APP.Example/", true},
           Case{"https://user:secret@app.example/", true},  // still that origin
           Case{"https://app.example:8443/", false},
           Case{"http://app.example/", false},
           Case{"wss://app.example/", false},
           Case{"https://app.example.evil.example/", false},
           Case{"https://sub.app.example/", false},
           Case{"https://app.example@evil.example/", false},
           Case{"https://evil.example/app.example", false},
           Case{"https://evil.example/?https://app.example", false},
       }) {
    EXPECT_EQ(matches(product, c.address), c.match) << c.address;
  }
}

TEST(OriginPattern, DevelopmentServerIsOneHostAndPort) {
  const UrlPattern dev = UrlPattern::origin("http://localhost:3000");
  for (const Case& c : {
           Case{"http://localhost:3000/", true},
           Case{"http://localhost:3000/dashboard?x#y", true},
           Case{"http://LOCALHOST:3000/", true},
           Case{"http://localhost:3001/", false},
           Case{"http://localhost/", false},
           Case{"https://localhost:3000/", false},
           Case{"http://127.0.0.1:3000/", false},
       }) {
    EXPECT_EQ(matches(dev, c.address), c.match) << c.address;
  }
}

TEST(OriginPattern, IsCanonicalisedWhenCompiled) {
  const UrlPattern p = UrlPattern::origin("HTTPS://App.Example:443/");
  EXPECT_EQ(p.part(UrlPart::protocol), "https");
  EXPECT_EQ(p.part(UrlPart::hostname), "app.example");
  EXPECT_EQ(p.part(UrlPart::port), "");
  EXPECT_EQ(p.part(UrlPart::pathname), "*");
  EXPECT_EQ(p.part(UrlPart::search), "*");
  EXPECT_EQ(p.part(UrlPart::hash), "*");
  EXPECT_EQ(p.part(UrlPart::username), "*");
  EXPECT_EQ(UrlPattern::origin("https://b\xC3\xBC"
                               "cher.example")
                .part(UrlPart::hostname),
            "xn--bcher-kva.example");
  EXPECT_EQ(UrlPattern::origin("https://app.example?#").part(UrlPart::search), "*");
}

TEST(OriginPattern, WildcardInTheHostIsAHostnameWildcard) {
  const UrlPattern p = UrlPattern::origin("https://*.example.com");
  EXPECT_TRUE(matches(p, "https://a.example.com/"));
  EXPECT_FALSE(matches(p, "https://example.com/"));
  EXPECT_FALSE(matches(p, "https://evil.test/x.example.com"));
}

TEST(OriginPattern, InvalidOrUnsupportedPatternsDoNotCompile) {
  for (const char* bad :
       {"app.example", "/dashboard", "https://exa mple.com", "https://app.example:99999", "https://[::1"}) {
    EXPECT_THROW(UrlPattern::origin(bad), webshell::UrlPatternError) << bad;
  }
  for (const char* unsupported :
       {"https://:sub.example.com", "https://(a|b).example.com", "http{s}?://example.com",
        "https://example.com/*?", "https://example.com/**"}) {
    try {
      UrlPattern::origin(unsupported);
      ADD_FAILURE() << unsupported << " compiled";
    } catch (const webshell::UnsupportedUrlPattern& e) {
      EXPECT_NE(std::string(e.what()).find("only literal text and \"*\""), std::string::npos) << e.what();
    }
  }
}

}  // namespace
