// What the shell fetches on a page's behalf: what the page could load itself.
#include "platform/fetch_rules.hpp"

#include <gtest/gtest.h>

namespace {

using webshell::Url;
using webshell::detail::refuse_fetch;
using webshell::detail::served_from_loopback;

Url url(const char* text) {
  auto parsed = Url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return *parsed;
}

TEST(FetchRules, OnlyWhatThePageCouldLoad) {
  const struct {
    const char* address;
    bool loopback;        // the page is served from this machine
    const char* refusal;  // nullptr: fetched
  } cases[] = {
      {"https://cdn.example.com/icon.png", false, nullptr},
      {"http://cdn.example.com:8080/icon.png", false, nullptr},
      {"file:///etc/passwd", false, "only http and https addresses are fetched, not file:///etc/passwd"},
      {"ftp://example.com/icon.png", true,
       "only http and https addresses are fetched, not ftp://example.com/icon.png"},
      {"http://example.com:25/", false, "the port 25 of http://example.com:25/ is not one pages may use"},
      {"http://127.0.0.1:5060/", true, "the port 5060 of http://127.0.0.1:5060/ is not one pages may use"},
      {"http://example.com:10080/", false,
       "the port 10080 of http://example.com:10080/ is not one pages may use"},
      {"http://127.0.0.1:3000/icon.png", false,
       "this machine's own address http://127.0.0.1:3000/icon.png is fetched only for a page served from it"},
      {"http://localhost:8080/", false,
       "this machine's own address http://localhost:8080/ is fetched only for a page served from it"},
      {"http://[::1]:8080/", false,
       "this machine's own address http://[::1]:8080/ is fetched only for a page served from it"},
      {"http://127.0.0.1:3000/icon.png", true, nullptr},
      {"https://cdn.example.com/icon.png", true, nullptr},
  };
  for (const auto& c : cases) {
    auto refusal = refuse_fetch(url(c.address), c.loopback);
    // A null pointer in the table means that no refusal is expected. For the other rows value_or
    // turns a missing refusal into "fetched", so an address let through by mistake fails with
    // readable text instead of an access to an empty result.
    if (c.refusal)
      EXPECT_EQ(refusal.value_or("fetched"), c.refusal) << c.address;
    else
      EXPECT_FALSE(refusal) << c.address << ": " << *refusal;
  }
}

TEST(FetchRules, APageIsServedFromLoopbackOnlyOverHttpFromALoopbackHost) {
  EXPECT_TRUE(served_from_loopback(url("http://localhost:3000/dashboard")));
  EXPECT_TRUE(served_from_loopback(url("http://127.0.0.1:3000/")));
  EXPECT_FALSE(served_from_loopback(url("https://app.example.com/")));
  // The shell's own pages are not a server on this machine.
  EXPECT_FALSE(served_from_loopback(url("webshell://localhost/index.html")));
}

}  // namespace
