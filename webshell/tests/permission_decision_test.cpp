/*
 * Follows a command call from the grant table to its verdict. decide picks the grants whose
 * context and label patterns fit the caller and gathers the scopes they name, and check_open_url
 * then judges an address by those scopes. The last test turns such a table into document patterns
 * for the engine instead. Decisions hold pointers into the scope table, so the fixture's tables
 * must outlive them and stay unchanged meanwhile.
 */
#include "webshell/bridge/permission_decision.hpp"

#include <gtest/gtest.h>

#include "bridge/permitted_documents.hpp"

#include <string>

namespace {

using webshell::CallOrigin;
using webshell::CommandGrant;
using webshell::Glob;
using webshell::GrantContext;

// The parse result is dereferenced unchecked, so pass only addresses that parse.
CallOrigin page(const char* address) {
  return CallOrigin::remote(*webshell::Url::parse(address));
}

// A small table: one command for the local pages and one site in window "main"; one
// for preview web views in any window; two grants naming two scopes for the opener.
class Decide : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<Glob> main{Glob::label("main")};
    // A grant lists its context, window patterns, web view patterns and an optional scope number.
    // The two grants here share a window but differ in context, so one caller matches at most one
    // of them.
    permissions["plugin:app|name"] = {{GrantContext::local(), main, {}, {}},
                                      {GrantContext::remote("https://app.example"), main, {}, {}}};
    // With no window pattern, only the web view label can match. The ? stands for exactly one
    // character: "preview-1" fits and "preview-10" does not.
    permissions["plugin:app|version"] = {{GrantContext::local(), {}, {Glob::label("preview-?")}, {}}};
    // Scope 1 is named by two grants on purpose, to show that three matching grants yield two
    // scopes.
    permissions["plugin:opener|open_url"] = {{GrantContext::local(), main, {}, 1},
                                             {GrantContext::local(), {Glob::label("*")}, {}, 2},
                                             {GrantContext::local(), main, {}, 1}};
    // The first list allows and the second denies. An address under /admin/ matches both, and the
    // denial wins.
    scopes[1] = {{Glob::url_scope("https://app.example/*"), Glob::url_scope("https://*.docs.example/*")},
                 {Glob::url_scope("https://app.example/admin/*")}};
    scopes[2] = {{Glob::url_scope("https://help.example/*")}, {}};
  }

  webshell::Decision decide(std::string_view command, std::string_view window, std::string_view webview,
                            const CallOrigin& origin) {
    return webshell::decide(permissions, scopes, command, window, webview, origin);
  }

  webshell::PermissionTable permissions;
  webshell::ScopeTable scopes;
};

TEST_F(Decide, ContextAndWindowMustBothMatch) {
  struct Case {
    std::string command;
    std::string window;
    std::string webview;
    CallOrigin origin;
    std::size_t grants;  // 0: refused
  };
  for (const Case& c : {
           Case{"plugin:app|name", "main", "main", CallOrigin::local(), 1},
           Case{"plugin:app|name", "main", "main", page("https://app.example/x?y#z"), 1},
           Case{"plugin:app|name", "other", "main", CallOrigin::local(), 0},
           Case{"plugin:app|name", "main", "main", page("https://app.example:444/"), 0},
           Case{"plugin:app|name", "main", "main", page("http://app.example/"), 0},
           Case{"plugin:app|name", "main", "main", page("https://evil.example/"), 0},
           Case{"plugin:app|version", "any", "preview-1", CallOrigin::local(),
                1},  // the web view label grants it
           Case{"plugin:app|version", "main", "preview-10", CallOrigin::local(), 0},
           Case{"plugin:app|version", "main", "preview-1", page("https://app.example/"), 0},
           Case{"plugin:app|missing", "main", "main", CallOrigin::local(), 0},
       }) {
    auto d = decide(c.command, c.window, c.webview, c.origin);
    const std::string what = c.command + " window " + c.window + " web view " + c.webview;
    EXPECT_EQ(d.grants.size(), c.grants) << what;
    if (c.grants == 0)
      EXPECT_EQ(d.refusal, "Command " + c.command + " not allowed by ACL") << what;
    else
      EXPECT_TRUE(d.allowed()) << what;
  }
}

TEST_F(Decide, ScopesOfTheMatchingGrantsAreJoinedOnce) {
  auto main_window = decide("plugin:opener|open_url", "main", "main", CallOrigin::local());
  ASSERT_EQ(main_window.grants.size(), 3u);
  ASSERT_EQ(main_window.scopes.size(), 2u);
  // Addresses are compared, not contents: a decision must refer to the table's own entries, in the
  // order the grants first name them.
  EXPECT_EQ(main_window.scopes[0], &scopes.at(1));
  EXPECT_EQ(main_window.scopes[1], &scopes.at(2));

  // Only the grant for any window fits "other", so scope 1 must not leak into this decision.
  auto other_window = decide("plugin:opener|open_url", "other", "other", CallOrigin::local());
  ASSERT_EQ(other_window.scopes.size(), 1u);
  EXPECT_EQ(other_window.scopes[0], &scopes.at(2));
}

TEST_F(Decide, OpenUrlNeedsAnAllowAndNoDenyAndNoProgram) {
  auto d = decide("plugin:opener|open_url", "main", "main", CallOrigin::local());
  struct Case {
    const char* address;
    bool allowed;
  };
  for (const Case& c : {
           Case{"https://app.example/docs", true},
           Case{"https://help.example/faq", true},  // from the other grant's scope
           Case{"https://api.docs.example/v1", true},
           Case{"https://app.example/admin/users", false},  // denied although allowed
           Case{"https://evil.example/.docs.example/", false},
           Case{"https://app.example", false},
           Case{"https://other.example/", false},
       }) {
    auto refusal = webshell::check_open_url(d.scopes, c.address);
    EXPECT_EQ(!refusal, c.allowed) << c.address;
    if (refusal) {
      EXPECT_EQ(*refusal, std::string("Not allowed to open url ") + c.address);
    }
  }
  // This address passed above without a program; naming one is enough to refuse it.
  EXPECT_EQ(webshell::check_open_url(d.scopes, "https://app.example/docs", "firefox"),
            "Not allowed to open url https://app.example/docs with firefox");
  // No scopes means nothing is allowed, rather than everything.
  EXPECT_EQ(webshell::check_open_url({}, "https://app.example/docs"),
            "Not allowed to open url https://app.example/docs");
}

// The engine's patterns of the documents that are granted commands: plain origins, one each,
// matched on every port; an origin pattern with wildcards gives none.
TEST(PermittedDocuments, PatternsOfTheGrantedOriginsForTheEngine) {
  webshell::PermissionTable permissions;
  const std::vector<Glob> main{Glob::label("main")};
  permissions["plugin:app|name"] = {{GrantContext::local(), main, {}, {}},
                                    {GrantContext::remote("https://app.example"), main, {}, {}},
                                    {GrantContext::remote("http://localhost:3000"), main, {}, {}}};
  permissions["plugin:app|version"] = {{GrantContext::remote("https://app.example"), main, {}, {}},
                                       {GrantContext::remote("https://*.example"), main, {}, {}}};
  // Five grants give three patterns: the local one, app.example once although two commands grant
  // it, and localhost without its port 3000. The order is compared too.
  EXPECT_EQ(
      webshell::detail::permitted_document_patterns(permissions),
      (std::vector<std::string>{"webshell://localhost/*", "https://app.example/*", "http://localhost/*"}));
  // Even the local pages' pattern needs a grant; an empty table gives no pattern at all.
  EXPECT_TRUE(webshell::detail::permitted_document_patterns({}).empty());
}

}  // namespace
