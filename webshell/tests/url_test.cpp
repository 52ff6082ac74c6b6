// What the shell's own callers read from a parsed URL, beyond the conformance data:
// the components as views, the failure reasons, and text that is not valid UTF-8.
#include "webshell/url/url.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

using webshell::HostKind;
using webshell::Url;
using webshell::UrlError;

TEST(Url, ComponentsAreViewsOfTheSerialisation) {
  auto url = Url::parse("HTTPS://user:pw@Example.COM:8443/a/./b/../c?q=1#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://user:pw@example.com:8443/a/c?q=1#frag");
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "user");
  EXPECT_EQ(url->password(), "pw");
  EXPECT_EQ(url->host_kind(), HostKind::domain);
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->path(), "/a/c");
  EXPECT_EQ(url->query(), "q=1");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_EQ(url->origin(), "https://example.com:8443");
}

TEST(Url, AnEmptyQueryOrFragmentIsNotAMissingOne) {
  auto empty = Url::parse("https://example.com/?#");
  auto none = Url::parse("https://example.com/");
  ASSERT_TRUE(empty && none);
  EXPECT_EQ(empty->query(), "");
  EXPECT_EQ(empty->fragment(), "");
  EXPECT_EQ(none->query(), std::nullopt);
  EXPECT_EQ(none->fragment(), std::nullopt);
}

TEST(Url, HostKindsAndDefaultPorts) {
  struct Case {
    const char* input;
    HostKind kind;
    const char* host;
    std::optional<std::uint16_t> port;
  };
  for (const Case& c : {
           Case{"http://127.1:80/", HostKind::ipv4, "127.0.0.1", std::nullopt},
           Case{"http://[0:0::1]:8080/", HostKind::ipv6, "[::1]", 8080},
           Case{"sc://Opaque.Host/", HostKind::opaque, "Opaque.Host", std::nullopt},
           Case{"file:///etc/hosts", HostKind::empty, "", std::nullopt},
           Case{"mailto:someone@example.com", HostKind::none, "", std::nullopt},
           Case{"wss://x:443", HostKind::domain, "x", std::nullopt},
       }) {
    auto url = Url::parse(c.input);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->host_kind(), c.kind) << c.input;
    EXPECT_EQ(url->host(), c.host) << c.input;
    EXPECT_EQ(url->port(), c.port) << c.input;
  }
}

TEST(Url, FailuresSayWhy) {
  struct Case {
    const char* input;
    UrlError error;
  };
  for (const Case& c : {
           Case{"", UrlError::relative_url_without_base},
           Case{"/dashboard", UrlError::relative_url_without_base},
           Case{"https://", UrlError::empty_host},
           Case{"https://user@/", UrlError::empty_host},
           Case{"https://exa mple.com/", UrlError::invalid_domain_character},
           Case{"https://\xEF\xB7\x90.com/", UrlError::invalid_domain_name},  // U+FDD0 is disallowed
           Case{"https://1.2.3.256/", UrlError::invalid_ipv4_address},
           Case{"https://[1::2::3]/", UrlError::invalid_ipv6_address},
           Case{"https://example.com:80a/", UrlError::invalid_port},
           Case{"https://example.com:65536/", UrlError::port_out_of_range},
           Case{"sc://a<b/", UrlError::invalid_host_character},
       }) {
    auto url = Url::parse(c.input);
    ASSERT_FALSE(url) << c.input;
    EXPECT_EQ(url.error(), c.error) << c.input << ": " << to_string(url.error());
  }
  // Taking the URL of a failed parse is the caller's mistake, and the message says why.
  try {
    (void)Url::parse("https://")->href();
    ADD_FAILURE() << "a failed parse gave a URL";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find(to_string(UrlError::empty_host)), std::string::npos) << e.what();
  }
}

TEST(Url, MalformedUtf8IsReadAsReplacementCharacters) {
  auto url = Url::parse(
      "https://example.com/a\xFF"
      "b?\xC3");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://example.com/a%EF%BF%BDb?%EF%BF%BD");
  EXPECT_FALSE(
      Url::parse("https://ex\xFF"
                 "ample.com/"))
      << "U+FFFD is not allowed in a domain";
}

TEST(Url, ResolvesAgainstABase) {
  auto base = Url::parse("https://example.com/a/b?q#f");
  ASSERT_TRUE(base);
  for (auto [input, href] : std::initializer_list<std::pair<const char*, const char*>>{
           {"c", "https://example.com/a/c"},
           {"../c", "https://example.com/c"},
           {"?x", "https://example.com/a/b?x"},
           {"#y", "https://example.com/a/b?q#y"},
           {"//other.example/p", "https://other.example/p"},
           {"", "https://example.com/a/b?q"},
       }) {
    auto url = Url::parse(input, &*base);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(url->href(), href) << input;
  }
}

}  // namespace
