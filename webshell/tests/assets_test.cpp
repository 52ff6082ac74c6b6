/*
 * Checks how a request path is resolved to a stored Brotli asset and that the answer holds the
 * decompressed bytes with a media type. The fixture registers four compressed bodies, and a table
 * of paths drives the fallbacks through them. The plain tests build their own stores to cover a
 * store with no root page and streams that cannot be decompressed.
 */
#include "webshell/app/assets.hpp"

#include <gtest/gtest.h>

#include "brotli_fixture.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using webshell_test::compress;

class AssetLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.add("/index.html", index);
    assets.add("/about.html", about);
    assets.add("/docs/index.html", docs);
    assets.add("/app.js", script);
  }
  // These are declared before `assets`, so they are destroyed after it: the registered bytes
  // outlive the store whether or not it copies them.
  std::vector<std::uint8_t> index = compress("<p>index</p>");
  std::vector<std::uint8_t> about = compress("<p>about</p>");
  std::vector<std::uint8_t> docs = compress("<p>docs</p>");
  std::vector<std::uint8_t> script = compress("run();");
  webshell::Assets assets;
};

TEST_F(AssetLookup, TriesNameThenHtmlThenIndexThenRootPage) {
  struct Case {
    const char* path;
    const char* body;
    const char* type;
  };
  // For example, "/docs" has no asset of that name and no "/docs.html", so "/docs/index.html"
  // answers it.
  for (const Case& c : std::initializer_list<Case>{
           {"/", "<p>index</p>", "text/html"},
           {"", "<p>index</p>", "text/html"},
           {"/index.html", "<p>index</p>", "text/html"},
           {"/about", "<p>about</p>", "text/html"},
           {"/about/", "<p>about</p>", "text/html"},
           {"/docs", "<p>docs</p>", "text/html"},
           {"/app.js", "run();", "text/javascript"},
           {"/%61pp.js", "run();", "text/javascript"},   // percent-decoded before lookup
           {"/dashboard", "<p>index</p>", "text/html"},  // unknown: the root page
           {"/a/b/c?x", "<p>index</p>", "text/html"},
           {"/%2e%2e/%2e%2e/etc/passwd", "<p>index</p>", "text/html"},
           {"//", "<p>index</p>", "text/html"},
       }) {
    auto asset = assets.lookup(c.path);
    ASSERT_TRUE(asset) << c.path;
    EXPECT_EQ(asset->bytes, c.body) << c.path;
    EXPECT_EQ(asset->media_type, c.type) << c.path;
  }
}

TEST(Assets, NothingWithoutARootPage) {
  auto script = compress("x");
  webshell::Assets assets;
  assets.add("/app.js", script);
  EXPECT_FALSE(assets.lookup("/missing"));
  EXPECT_TRUE(assets.lookup("/app.js"));
}

TEST(Assets, CorruptStreamIsAnErrorNotGarbage) {
  static const std::uint8_t junk[] = {0xff, 0x00, 0x13, 0x37};
  auto whole = compress("<p>whole page</p>");
  // Losing the last two bytes leaves a stream that starts correctly, so partly decompressed output
  // must not pass for the page.
  std::vector<std::uint8_t> truncated(whole.begin(), whole.end() - 2);
  for (auto bytes : {std::span<const std::uint8_t>(junk), std::span<const std::uint8_t>(truncated)}) {
    webshell::Assets assets;
    assets.add("/index.html", bytes);
    // The fault shows at lookup; `add` has already accepted the bytes.
    EXPECT_THROW(assets.lookup("/"), std::runtime_error);
  }
}

}  // namespace
