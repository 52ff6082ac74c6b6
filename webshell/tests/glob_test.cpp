#include "webshell/text/glob.hpp"

#include <gtest/gtest.h>

namespace {

using webshell::Glob;

struct Case {
  const char* pattern;
  const char* text;
  bool match;
};

TEST(Glob, LabelsMatchWholeCaseSensitively) {
  for (const Case& c : {
           Case{"main", "main", true}, Case{"main", "main2", false}, Case{"main", "Main", false},
           Case{"main", "", false}, Case{"*", "", true}, Case{"*", "any/thing at all", true},
           Case{"win-?", "win-1", true}, Case{"win-?", "win-12", false}, Case{"win-?", "win-", false},
           Case{"?", "\xC3\xA9", true},  // one character, two bytes
           Case{"a*b*c", "aXbYc", true}, Case{"a*b*c", "abc", true}, Case{"a*b*c", "acb", false},
           Case{"*ab", "aab", true},  // the run must give back what the tail needs
       }) {
    EXPECT_EQ(Glob::label(c.pattern).matches(c.text), c.match) << c.pattern << " ~ " << c.text;
  }
}

// The opener's scope: a "*" in the host part stays in the host; everywhere else it
// matches any run, "/" included.
TEST(Glob, UrlScopeWildcardInTheHostStaysInTheHost) {
  const char* accounts = "https://*.accounts.example/*";
  for (const Case& c : {
           Case{accounts, "https://a.accounts.example/sign-in", true},
           Case{accounts, "https://a.b.accounts.example/", true},
           Case{accounts, "https://evil.example/x.accounts.example/", false},
           Case{accounts, "https://evil.example\\x.accounts.example/", false},
           Case{accounts, "https://evil.example?.accounts.example/", false},
           Case{accounts, "https://evil.example#.accounts.example/", false},
           Case{accounts, "https://x.accounts.example@evil.example/", false},
           Case{accounts, "https://a.accounts.example", false},  // no "/" after the host
           Case{"https://app.example/*", "https://app.example/a/b?c=/d#e", true},
           Case{"https://app.example/*", "https://app.example", false},
           Case{"https://app.example/*", "HTTPS://app.example/", false},
           Case{"http://localhost:3000/*", "http://localhost:3000/", true},
           Case{"*", "anything://at/all", true},  // no "://" in the pattern: no host part
       }) {
    EXPECT_EQ(Glob::url_scope(c.pattern).matches(c.text), c.match) << c.pattern << " ~ " << c.text;
  }
  // A label glob knows nothing of hosts.
  EXPECT_TRUE(Glob::label(accounts).matches("https://evil.example/x.accounts.example/"));
}

}  // namespace
