/*
 * Checks that the page compiled into the program is byte for byte the one in the source tree, and
 * that it answers for whatever path is asked. The page is read from disk when the test runs and
 * compared with what the assets return after passing through the configuration. A second test
 * looks only at the source page and pins its text and line endings. Together they tie the wording
 * a user sees to the bytes the program serves.
 */
#include "config/packaged_assets.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "config/configuration.hpp"

namespace {

// Binary mode keeps the bytes as they are on disk, so the comparison is exact. A file that can't
// be opened gives an empty string, which the callers' own checks then turn into a failure.
std::string source_page() {
  std::ifstream in(VELQ_SOURCE_DIR "/desktop-shell/index.html", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PackagedAssets, EveryPathOfTheLocalOriginServesTheBuiltInPage) {
  // Handed through the configuration, as at start-up.
  webshell::AppContext ctx =
      orvantis::build_configuration(orvantis::packaged_assets(), orvantis::RunKind::normal);
  EXPECT_EQ(ctx.assets.keys(), std::vector<std::string>{"/index.html"});
  const std::string page = source_page();
  ASSERT_FALSE(page.empty());
  EXPECT_LT(ctx.assets.stored("/index.html").size(), page.size()) << "stored compressed";
  // Only "/index.html" is stored, so the other paths have to fall back to it. The last three are
  // percent-encoded: "%64ashboard" is "dashboard", "index%2Ehtml" is "index.html", and "caf%C3%A9"
  // carries a two-byte UTF-8 letter plus a query and a fragment.
  for (const char* path : {"/", "/index.html", "/dashboard", "/dashboard/", "/settings/team/members",
                           "/%64ashboard", "/index%2Ehtml", "/caf%C3%A9?x=1#y"}) {
    auto asset = ctx.assets.lookup(path);
    ASSERT_TRUE(asset) << path;
    EXPECT_EQ(asset->media_type, "text/html") << path;
    EXPECT_EQ(asset->bytes, page) << path;
  }
}

TEST(PackagedAssets, BuiltInPageIsTheOfflineNotice) {
  const std::string page = source_page();
  EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"en\">\n"));
  EXPECT_TRUE(page.ends_with("</html>\n") && !page.ends_with("\n\n"));
  EXPECT_EQ(page.find('\r'), std::string::npos) << "lines end in a line feed alone";
  for (const char* piece :
       {"<meta charset=\"UTF-8\" />",
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />",
        "<title>Kivrano</title>", ":root { color-scheme: light dark; }",
        "html, body { height: 100%; margin: 0; }",
        "font-family: system-ui, -apple-system, \"Segoe UI\", sans-serif;",
        "display: flex; flex-direction: column; gap: 1rem;",
        "align-items: center; justify-content: center; text-align: center;", "padding: 2rem;",
        ".muted { opacity: 0.6; font-size: 0.9rem; }",
        "font: inherit; padding: 0.55rem 1rem; border-radius: 0.6rem;",
        "border: 1px solid currentColor; background: transparent; color: inherit;", "cursor: pointer;",
        "<h1>Kivrano</h1>", "<p class=\"muted\">Couldn't reach the Kivrano app. Check your connection.</p>",
        "onclick=\"location.reload()\">Try again</button>"})
    EXPECT_NE(page.find(piece), std::string::npos) << piece;
}

}  // namespace
