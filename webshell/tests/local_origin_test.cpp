/*
 * Checks what respond_local answers for a host and path: status, media type, body and headers. The
 * page is stored compressed, so a body equal to the plain text shows it was unpacked on the way
 * out. Assets and configuration are passed in on each call, so one test can change the
 * configuration between calls and see the next answer follow it.
 */
#include "webshell/app/local_origin.hpp"

#include <gtest/gtest.h>

#include "brotli_fixture.hpp"

#include <map>
#include <string>
#include <vector>

namespace {

using webshell_test::compress;

const std::string PAGE = "<!doctype html><title>Kivrano</title>";

TEST(LocalOrigin, EveryPathOnLocalhostGetsThePage) {
  std::vector<std::uint8_t> stored = compress(PAGE);
  webshell::Assets assets;
  assets.add("/index.html", stored);
  // Only /index.html is stored, so paths such as /dashboard succeed by falling back to it. Even
  // /a.js gets the page as text/html, not a 404.
  for (const char* path : {"/", "", "/index.html", "/dashboard", "/deep/er/path", "/%64ashboard/", "/a.js"}) {
    webshell::LocalResponse r = webshell::respond_local(assets, {}, "localhost", path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.media_type, "text/html") << path;
    EXPECT_EQ(r.body, PAGE) << path;
    EXPECT_TRUE(r.headers.empty()) << "no policy and no headers unless the configuration sets them";
  }
}

TEST(LocalOrigin, FailuresAreAnswersNotExceptions) {
  std::vector<std::uint8_t> stored = compress(PAGE);
  std::vector<std::uint8_t> broken = {0x1b, 0xff, 0x00};
  webshell::Assets page;
  page.add("/index.html", stored);
  webshell::Assets corrupt;
  corrupt.add("/index.html", broken);

  EXPECT_EQ(webshell::respond_local(page, {}, "example.com", "/").status, 404);
  EXPECT_EQ(webshell::respond_local(page, {}, "", "/").status, 404);
  EXPECT_EQ(webshell::respond_local(webshell::Assets{}, {}, "localhost", "/").status, 404);
  // The asset is found but its bytes cannot be unpacked, which gives 500; a wrong host or an
  // absent page gives 404.
  EXPECT_EQ(webshell::respond_local(corrupt, {}, "localhost", "/").status, 500);
}

TEST(LocalOrigin, PagesCarryTheConfiguredHeadersAndThePolicyOfTheirKindOfRun) {
  std::vector<std::uint8_t> stored = compress(PAGE);
  webshell::Assets assets;
  assets.add("/index.html", stored);
  webshell::Config config;
  config.security.content_security_policy = "default-src 'self'";
  config.security.dev_content_security_policy = "default-src 'self' http://localhost:3000";
  config.security.extra_response_headers = {{"X-Frame-Options", "DENY"}};

  const std::map<std::string, std::string> normal{{"Content-Security-Policy", "default-src 'self'"},
                                                  {"X-Frame-Options", "DENY"}};
  EXPECT_EQ(webshell::respond_local(assets, config, "localhost", "/").headers, normal);
  config.build.developer_tools = true;
  EXPECT_EQ(webshell::respond_local(assets, config, "localhost", "/").headers.at("Content-Security-Policy"),
            "default-src 'self' http://localhost:3000");
  // Without a developer policy the header is left out altogether: the normal policy, still set
  // here, does not stand in for it.
  config.security.dev_content_security_policy.reset();
  EXPECT_EQ(webshell::respond_local(assets, config, "localhost", "/").headers,
            (std::map<std::string, std::string>{{"X-Frame-Options", "DENY"}}));
  // The configured X-Frame-Options goes out with pages only, not with the 404 for another host.
  EXPECT_TRUE(webshell::respond_local(assets, config, "example.com", "/").headers.empty());
}

}  // namespace
