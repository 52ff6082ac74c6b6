// The shell's real permission and scope tables, decided for the calls the hosted page
// makes: which origins and windows get the commands, and what the opener may open.
#include "webshell/bridge/permission_decision.hpp"

#include <gtest/gtest.h>

#include "build_settings.hpp"
#include "config/configuration.hpp"
#include "config/permission_table.hpp"

namespace {

using webshell::CallOrigin;

class RealTables : public ::testing::Test {
 protected:
  // No assets are handed in, since the decisions here read only the permissions and the URL
  // scopes.
  webshell::AppContext ctx = orvantis::build_configuration({}, orvantis::RunKind::development);
  // Ends right after the host, without a slash, so that a case can append a port, a longer host or
  // a path to it.
  const std::string product = std::string("https://") + orvantis::build_settings::PRODUCT_HOST;
  const std::string accounts = orvantis::build_settings::ACCOUNTS_DOMAIN;

  // The parse result is dereferenced unchecked, so each address given here must be a valid URL.
  static CallOrigin page(const std::string& address) {
    return CallOrigin::remote(*webshell::Url::parse(address));
  }

  // Passes the same name for both window arguments of the real decision, so a case varies one
  // window name at a time.
  webshell::Decision decide(std::string_view command, const CallOrigin& origin,
                            std::string_view window = "main") {
    return webshell::decide(ctx.permissions, ctx.url_scopes, command, window, window, origin);
  }
};

TEST_F(RealTables, MainWindowOfTheThreeOriginsGetsEveryPermittedCommand) {
  for (const CallOrigin& origin :
       {CallOrigin::local(), page(product + "/dashboard?tab=1#x"), page("http://localhost:3000/any/page")}) {
    // Walks the program's own list, so a command added to it is covered here without a change to
    // the test.
    for (const std::string& command : orvantis::permitted_commands()) {
      auto d = decide(command, origin);
      EXPECT_TRUE(d.allowed()) << command << " from " << (origin.page() ? origin.page()->href() : "local");
    }
  }
}

TEST_F(RealTables, OtherOriginsAndWindowsGetNothing) {
  // Each address differs from an accepted origin in one respect. In the fourth, everything before
  // the "@" is user information and the host is evil.example, so comparing only the start of the
  // text would wrongly accept it, as it would the third. The last names the same machine as
  // localhost, but origins compare by host name, so it is a different one.
  const std::vector<std::string> refused_pages{
      product + ":8443/dashboard",                                            // another port
      "http://" + std::string(orvantis::build_settings::PRODUCT_HOST) + "/",  // plain HTTP
      product + ".evil.example/",                                             // a longer host
      product + "@evil.example/",                                             // user-info trick
      "https://sign-in." + accounts + "/",                                    // the sign-in provider's pages
      "http://localhost:3001/",
      "http://127.0.0.1:3000/",
  };
  for (const char* command : {"plugin:event|emit", "plugin:event|listen", "plugin:notification|notify"}) {
    for (const std::string& address : refused_pages) {
      auto d = decide(command, page(address));
      EXPECT_FALSE(d.allowed()) << command << " from " << address;
      EXPECT_EQ(d.refusal, "Command " + std::string(command) + " not allowed by ACL");
    }
    // Both origins are accepted ones, so the window name alone causes the refusal. "main-2" shows
    // that the name must match whole, not just begin with "main".
    EXPECT_FALSE(decide(command, CallOrigin::local(), "settings").allowed());
    EXPECT_FALSE(decide(command, page(product + "/"), "main-2").allowed());
  }
}

TEST_F(RealTables, CommandsOutsideTheTableAreRefusedByName) {
  for (const char* command : {"plugin:dialog|message", "plugin:dialog|confirm", "plugin:os|locale",
                              "plugin:window|set_title", "plugin:opener|open_path", "unknown"}) {
    // The local origin and the main window are both accepted, which leaves the command as the only
    // reason to refuse.
    auto d = decide(command, CallOrigin::local());
    EXPECT_EQ(d.refusal, "Command " + std::string(command) + " not allowed by ACL");
    EXPECT_TRUE(d.grants.empty());
  }
}

// Two grants cover this command, and both are reported. Neither brings a scope along, so the list
// of scopes stays empty.
TEST_F(RealTables, EventCommandsMatchTwiceWithoutChangingTheDecision) {
  auto d = decide("plugin:event|emit", page(product + "/"));
  ASSERT_TRUE(d.allowed());
  EXPECT_EQ(d.grants.size(), 2u);
  EXPECT_TRUE(d.scopes.empty());
}

// Opening takes two steps: the decision must first allow the command, and the scopes it returns
// are then what the address is checked against.
TEST_F(RealTables, OpenerOpensOnlyAddressesInItsScope) {
  auto d = decide("plugin:opener|open_url", page(product + "/settings"));
  ASSERT_TRUE(d.allowed());
  ASSERT_EQ(d.scopes.size(), 1u);
  struct Case {
    std::string address;
    bool allowed;
  };
  // The address is compared as written, without adding a missing "/", so the bare product origin
  // is refused while "/billing?plan=pro" under it is accepted. The wildcard before the accounts
  // domain may span several labels, as in "a.b.", but not reach into the path.
  for (const Case& c : {
           Case{product + "/billing?plan=pro", true},
           Case{"http://localhost:3000/", true},
           Case{"https://sign-in." + accounts + "/user", true},
           Case{"https://a.b." + accounts + "/", true},
           Case{"https://evil.example/x." + accounts + "/", false},  // the host wildcard stays in the host
           Case{"https://sign-in." + accounts, false},               // no "/" after the host
           Case{product, false},
           Case{"http://" + std::string(orvantis::build_settings::PRODUCT_HOST) + "/", false},
           Case{"mailto:someone@example.com", false},
           Case{"tel:+4612345", false},
           Case{"https://example.com/", false},
       }) {
    // An empty result means the address may be opened; otherwise it holds the message for the
    // page.
    auto refusal = webshell::check_open_url(d.scopes, c.address);
    if (c.allowed)
      EXPECT_FALSE(refusal) << c.address << ": " << refusal.value_or("");
    else
      EXPECT_EQ(refusal, "Not allowed to open url " + c.address);
  }
  // The address alone would be in scope. Naming a program to open it with is what gets it refused,
  // and the message then ends with that name.
  EXPECT_EQ(webshell::check_open_url(d.scopes, product + "/", "firefox"),
            "Not allowed to open url " + product + "/ with firefox");
}

// Outside a development run the development server is one more web page: whatever listens
// on its port gets no command and cannot be opened in the browser through the opener.
TEST(NormalRunTables, TheDevelopmentServerGetsNothing) {
  const webshell::AppContext ctx = orvantis::build_configuration({}, orvantis::RunKind::normal);
  const auto dev_page = CallOrigin::remote(*webshell::Url::parse("http://localhost:3000/dashboard"));
  for (const std::string& command : orvantis::permitted_commands()) {
    auto d = webshell::decide(ctx.permissions, ctx.url_scopes, command, "main", "main", dev_page);
    // The window is "main" and the commands are the permitted ones, so only the origin can be the
    // cause.
    EXPECT_EQ(d.refusal, "Command " + command + " not allowed by ACL");
  }
  const std::string product = std::string("https://") + orvantis::build_settings::PRODUCT_HOST;
  auto d = webshell::decide(ctx.permissions, ctx.url_scopes, "plugin:opener|open_url", "main", "main",
                            CallOrigin::remote(*webshell::Url::parse(product + "/")));
  // The product's page still gets the opener, so the refusal that follows comes from the scope and
  // not from the command.
  ASSERT_TRUE(d.allowed());
  EXPECT_EQ(webshell::check_open_url(d.scopes, "http://localhost:3000/"),
            "Not allowed to open url http://localhost:3000/");
  // Counterparts to the refusals: the normal run drops the development server alone, and the
  // product's addresses and the local origin keep working.
  EXPECT_FALSE(webshell::check_open_url(d.scopes, product + "/billing"));
  EXPECT_TRUE(webshell::decide(ctx.permissions, ctx.url_scopes, "plugin:os|platform", "main", "main",
                               CallOrigin::local())
                  .allowed());
}

}  // namespace
