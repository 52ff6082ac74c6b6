// What a page gets besides its commands, decided by who asks: the clipboard and printing for
// the pages granted commands (printing once for each thing the user did), downloads when the
// page, the document that started it and the file's maker are all granted, and none of the
// engine's own permissions.
#include "bridge/page_gate.hpp"

#include <gtest/gtest.h>

namespace {

using webshell::Glob;
using webshell::GrantContext;
using webshell::PageAsk;
using webshell::PageAsking;

class PageGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table["plugin:os|platform"] = {
        {GrantContext::local(), {Glob::label("main")}, {}, {}},
        {GrantContext::remote("https://app.example"), {Glob::label("main")}, {}, {}}};
  }
  webshell::PermissionTable table;
  webshell::detail::PageGate gate{table};
};

TEST_F(PageGateTest, TheClipboardAndPrintingAreTheGrantedPagesOnesAndPrintingWaitsForTheUser) {
  struct Case {
    PageAsk what;
    const char* top;
    bool user_acted;
    bool allowed;
  };
  for (const Case& c : {
           Case{PageAsk::clipboard_read, "https://app.example/dashboard", false, true},
           Case{PageAsk::clipboard_read, "webshell://localhost/", false, true},
           Case{PageAsk::clipboard_read, "https://evil.example/", true, false},
           Case{PageAsk::clipboard_read, "http://app.example/", true, false},  // not over HTTPS
           Case{PageAsk::print, "https://app.example/dashboard", true, true},
           Case{PageAsk::print, "https://app.example/dashboard", false, false},
           Case{PageAsk::print, "https://evil.example/", true, false},
           Case{PageAsk::engine_permission, "https://app.example/dashboard", true, false},
       }) {
    auto why =
        gate.refusal(PageAsking{.what = c.what, .window = "main", .top = c.top, .user_acted = c.user_acted});
    EXPECT_EQ(!why, c.allowed) << static_cast<int>(c.what) << " " << c.top << " " << why.value_or("");
  }
  EXPECT_TRUE(gate.refusal(
      PageAsking{.what = PageAsk::clipboard_read, .window = "other", .top = "https://app.example/"}));
}

TEST_F(PageGateTest, DownloadsNeedTheTopPageTheStarterAndTheFilesMakerGranted) {
  struct Case {
    const char* source;
    const char* top;
    const char* starter;  // "" for the top document
    bool allowed;
  };
  for (const Case& c : {
           Case{"https://app.example/files/report.txt", "https://app.example/dashboard", "", true},
           Case{"blob:https://app.example/0b7e-4f1c", "https://app.example/dashboard", "", true},
           Case{"webshell://localhost/report.txt", "webshell://localhost/", "", true},
           Case{"https://app.example/r.txt", "https://app.example/", "https://app.example/frame", true},
           Case{"https://cdn.example/report.txt", "https://app.example/dashboard", "",
                false},  // another origin
           Case{"blob:https://cdn.example/0b7e", "https://app.example/dashboard", "", false},  // its blob
           Case{"data:text/plain,hello", "https://app.example/dashboard", "", false},          // no maker
           Case{"blob:null/0b7e", "https://app.example/dashboard", "", false},
           Case{"https://app.example/report.txt", "https://evil.example/", "",
                false},  // framed by another page
           Case{"https://app.example/r.txt", "https://app.example/", "https://evil.example/",
                false},                                                              // a frame's
           Case{"http://app.example/report.txt", "http://app.example/", "", false},  // not over HTTPS
           Case{"file:///home/user/report.txt", "https://app.example/", "", false},
       }) {
    auto why = gate.refusal(PageAsking{
        .what = PageAsk::download, .window = "main", .top = c.top, .source = c.source, .starter = c.starter});
    EXPECT_EQ(!why, c.allowed) << c.source << " under " << c.top << " from " << c.starter;
  }
}

// A page of a loopback address is nobody unless the user's own programs hold its port on
// every address its host names; nothing in this test listens on the port asked about.
TEST_F(PageGateTest, ALoopbackPageNoProgramOfTheUsersHoldsIsNobody) {
  table["plugin:os|platform"].push_back(
      {GrantContext::remote("http://localhost:1"), {Glob::label("main")}, {}, {}});
  EXPECT_FALSE(gate.caller("http://localhost:1/"));
  EXPECT_TRUE(gate.caller("https://app.example/"));
  EXPECT_TRUE(gate.refusal(
      PageAsking{.what = PageAsk::clipboard_read, .window = "main", .top = "http://localhost:1/"}));
}

}  // namespace
