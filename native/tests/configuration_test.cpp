#include "config/configuration.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "build_settings.hpp"
#include "config/permission_table.hpp"

namespace {

using webshell::GrantContext;

using orvantis::RunKind;

// GoogleTest constructs a new fixture object for each TEST_F, so no test sees changes another made
// to the context.
class Configuration : public ::testing::Test {
 protected:
  webshell::AppContext ctx = orvantis::build_configuration({}, RunKind::development);
};

TEST(RunKind, OnlyAStartOnTheDevelopmentServersOriginIsADevelopmentRun) {
  struct Case {
    const char* start;
    RunKind kind;
  };
  for (const Case& c : {
           Case{"http://localhost:3000/", RunKind::development},
           Case{"http://localhost:3000/dashboard?tab=2#top", RunKind::development},
           Case{"HTTP://LOCALHOST:3000", RunKind::development},
           Case{"http://localhost:3001/", RunKind::normal},
           Case{"http://127.0.0.1:3000/", RunKind::normal},
           Case{"https://localhost:3000/", RunKind::normal},
           Case{"http://localhost/", RunKind::normal},
           Case{"http://localhost.evil.example:3000/", RunKind::normal},
           Case{"https://app.orvantis.com/dashboard", RunKind::normal},
           Case{"webshell://localhost/", RunKind::normal},
       }) {
    auto url = webshell::Url::parse(c.start);
    ASSERT_TRUE(url) << c.start;
    EXPECT_EQ(orvantis::run_kind_of(*url), c.kind) << c.start;
  }
}

TEST_F(Configuration, IdentityAndPackageInformation) {
  const auto& c = ctx.config;
  EXPECT_EQ(c.identity.product_name, "Orvantis");
  EXPECT_EQ(c.identity.identifier, "com.velq.desktop");
  EXPECT_EQ(ctx.package.version, (webshell::SemVer{0, 1, 0, "", ""}));
  EXPECT_EQ(ctx.package.name, "Orvantis");
  EXPECT_EQ(ctx.package.package_name, "velq-desktop");
  EXPECT_EQ(ctx.package.description, "Orvantis for Desktop, a native shell around the Orvantis web app");
  ASSERT_EQ(ctx.package.authors.size(), 1u);
  EXPECT_TRUE(ctx.package.authors[0].ends_with(">")) << "name <e-mail>";
}

TEST_F(Configuration, SecurityBuildBundleAndFacilities) {
  const auto& c = ctx.config;
  EXPECT_TRUE(c.app.global_script_interface);
  EXPECT_FALSE(c.security.content_security_policy);
  EXPECT_FALSE(c.security.dev_content_security_policy);
  EXPECT_TRUE(c.security.extra_response_headers.empty());
  EXPECT_EQ(c.facilities.deep_link.desktop_schemes, std::vector<std::string>{"vedurudovor"});
}

TEST_F(Configuration, DefaultWindowIconIsThe32PixelIconAsRgba) {
  EXPECT_EQ(ctx.default_window_icon.width, 32u);
  EXPECT_EQ(ctx.default_window_icon.height, 32u);
  // 32 * 32 pixels of four bytes each make 4096. A wrong size ends the test here, before the
  // buffer is indexed.
  ASSERT_EQ(ctx.default_window_icon.rgba.size(), 4096u);
  // The corners of the rounded tile are transparent; its middle is opaque.
  EXPECT_EQ(ctx.default_window_icon.rgba[3], 0);
  // Row 16, column 4 is pixel 16 * 32 + 4 = 516; its alpha is the last of its four bytes, at 516 *
  // 4 + 3 = 2067.
  EXPECT_EQ(ctx.default_window_icon.rgba[(16 * 32 + 4) * 4 + 3], 255);
}

TEST_F(Configuration, PermissionTableGrantsEveryCommandToTheMainWindowOfThreeOrigins) {
  const std::string product = std::string("https://") + orvantis::build_settings::PRODUCT_HOST;
  // Every permitted command has its row (program_tests checks that each is registered).
  EXPECT_EQ(ctx.permissions.size(), orvantis::permitted_commands().size());
  for (const auto& [command, grants] : ctx.permissions) {
    SCOPED_TRACE(command);
    bool event = command.starts_with("plugin:event|");
    // A plugin:event command has two grants for each of the three contexts, any other command one.
    ASSERT_EQ(grants.size(), event ? 6u : 3u);
    for (std::size_t i = 0; i < grants.size(); ++i) {
      const auto& g = grants[i];
      EXPECT_EQ(g.windows, std::vector<webshell::Glob>{webshell::Glob::label("main")});
      EXPECT_TRUE(g.webviews.empty());
      // The number is the key under which ctx.url_scopes holds the opener's patterns; other
      // commands must carry no scope.
      EXPECT_EQ(g.scope,
                command == "plugin:opener|open_url" ? std::optional<std::uint32_t>(1) : std::nullopt);
      // Grants repeat in the order local, product, development server: index 4 of an event command
      // gives 4 % 3 = 1, the product again.
      switch (i % 3) {
        case 0: EXPECT_EQ(g.context.kind, GrantContext::Kind::local); break;
        case 1: EXPECT_EQ(g.context.origin.value().source(), product); break;
        case 2: EXPECT_EQ(g.context.origin.value().source(), "http://localhost:3000"); break;
      }
    }
  }
}

TEST(NormalRunConfiguration, TheDevelopmentServerIsNeitherGrantedNorInTheOpenersScope) {
  const webshell::AppContext ctx = orvantis::build_configuration({}, RunKind::normal);
  const std::string product = std::string("https://") + orvantis::build_settings::PRODUCT_HOST;
  EXPECT_EQ(ctx.permissions.size(), orvantis::permitted_commands().size());
  for (const auto& [command, grants] : ctx.permissions) {
    SCOPED_TRACE(command);
    // With the development server gone two contexts remain, so 6 and 3 grants become 4 and 2,
    // alternating between local and product.
    ASSERT_EQ(grants.size(), command.starts_with("plugin:event|") ? 4u : 2u);
    for (std::size_t i = 0; i < grants.size(); ++i) {
      if (i % 2 == 0)
        EXPECT_EQ(grants[i].context.kind, GrantContext::Kind::local);
      else
        EXPECT_EQ(grants[i].context.origin.value().source(), product);
    }
  }
  std::vector<std::string> allow;
  for (const auto& glob : ctx.url_scopes.at(1).allow) allow.push_back(glob.pattern());
  EXPECT_EQ(allow,
            (std::vector<std::string>{product + "/*", std::string("https://*.") +
                                                          orvantis::build_settings::ACCOUNTS_DOMAIN + "/*"}));
}

TEST_F(Configuration, PermittedAndRefusedCommands) {
  for (const char* present : {"plugin:notification|notify", "plugin:dialog|open", "plugin:os|platform",
                              "plugin:deep-link|get_current", "plugin:window|start_dragging",
                              "plugin:event|listen", "plugin:resources|close", "plugin:app|version"})
    EXPECT_TRUE(ctx.permissions.contains(present)) << present;
  for (const char* absent :
       {"plugin:dialog|message", "plugin:dialog|confirm", "plugin:dialog|save", "plugin:os|locale",
        "plugin:os|hostname", "plugin:opener|open_path", "plugin:opener|reveal_item_in_dir",
        "plugin:deep-link|register", "plugin:deep-link|is_registered", "plugin:window|set_title",
        "plugin:window|set_size", "plugin:window|set_position"})
    EXPECT_FALSE(ctx.permissions.contains(absent)) << absent;
  auto commands = orvantis::permitted_commands();
  // A set drops repeats, so the sizes agree only when each command is listed once.
  EXPECT_EQ(std::set<std::string>(commands.begin(), commands.end()).size(), commands.size())
      << "no duplicates";
}

TEST_F(Configuration, OpenerScopeAllowsTheProductTheDevServerAndTheAccountPages) {
  ASSERT_EQ(ctx.url_scopes.size(), 1u);
  const auto& scope = ctx.url_scopes.at(1);
  const std::string host = orvantis::build_settings::PRODUCT_HOST;
  std::vector<std::string> allow;
  for (const auto& glob : scope.allow) allow.push_back(glob.pattern());
  EXPECT_EQ(allow, (std::vector<std::string>{
                       "https://" + host + "/*", "http://localhost:3000/*",
                       std::string("https://*.") + orvantis::build_settings::ACCOUNTS_DOMAIN + "/*"}));
  // Equal pattern text does not show that two globs match alike, so the entry is compared with one
  // that url_scope builds from the same text.
  EXPECT_EQ(scope.allow[2], webshell::Glob::url_scope(scope.allow[2].pattern())) << "host-aware globs";
  EXPECT_TRUE(scope.deny.empty());
}

}  // namespace
