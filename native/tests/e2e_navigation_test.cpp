// Where a page can take the main window, and what it finds there: the development server's
// grant belongs to a development run only, and the shell's own origin is the shell's to load.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "support/page_test.hpp"

namespace orvantis::testing {
namespace {

// One page for every path; ?mode= says what it does, and it reports as
// /report?kind=<kind>&data=<JSON>.
constexpr TestPage TEST_PAGE{.title = "navigation test", .body = R"html(
<a id="local-link" href="webshell://localhost/">local</a>
<script>
const mode = new URLSearchParams(location.search).get('mode');
const settle = (p) => p.then((value) => ({ok: value ?? null}), (error) => ({error: String(error)}));
const later = (ms) => new Promise((done) => setTimeout(done, ms));

async function run() {
  const shell = window.__WEBSHELL__;
  if (mode === 'to-dev') {
    location = 'http://localhost:3000/?mode=calls';
  } else if (mode === 'calls') {
    report('calls', {
      origin: location.origin,
      platform: await settle(shell.invoke('plugin:os|platform')),
      listen: await settle(shell.listen('desktop-auth-started', () => {})),
      emit: await settle(shell.emit('desktop-auth-start', {requestId: 'x'})),
    });
  } else if (mode === 'to-local') {
    const how = new URLSearchParams(location.search).get('how');
    if (how === 'location') location = 'webshell://localhost/';
    if (how === 'link') document.getElementById('local-link').click();
    if (how === 'form') {
      const form = document.createElement('form');
      form.action = 'webshell://localhost/';
      document.body.append(form);
      form.submit();
    }
    await later(2000);
    report('still-here', {how, href: location.href});
  } else if (mode === 'local-frame') {
    const frame = document.createElement('iframe');
    frame.src = 'webshell://localhost/';
    document.body.append(frame);
    await later(2000);
    // An empty frame shares this page's origin; the shell's page would not let it in.
    let inside;
    try { inside = frame.contentWindow.location.href; } catch (e) { inside = 'another origin'; }
    report('frame', {inside});
  }
}
run().catch((e) => report('failure', String(e)));
</script>
)html"};

using NavigationE2E = PageTestOf<TEST_PAGE>;

TEST_F(NavigationE2E, TheDevelopmentServerGetsNothingOutsideADevelopmentRun) {
  // Started elsewhere, the window is sent to the development server by the page itself.
  start("http://127.0.0.1:3000/?mode=to-dev");
  auto calls = wait_report("calls");
  ASSERT_TRUE(calls) << shell->stderr_text();
  // Shows that the navigation itself went through, so the refusals below were given to the
  // development server's origin and not to the starting page.
  EXPECT_EQ((*calls)["origin"], "http://localhost:3000");
  // The page's settle() turns a rejection into {error: String(error)} and a success into {ok:
  // ...}. A call that was let through would have no "error" member, and the comparison would fail.
  EXPECT_EQ((*calls)["platform"]["error"], "Command plugin:os|platform not allowed by ACL");
  EXPECT_EQ((*calls)["listen"]["error"], "Command plugin:event|listen not allowed by ACL");
  EXPECT_EQ((*calls)["emit"]["error"], "Command plugin:event|emit not allowed by ACL");
}

TEST_F(NavigationE2E, APageCannotTakeTheWindowToTheShellsOwnOrigin) {
  for (const char* how : {"location", "link", "form"}) {
    SCOPED_TRACE(how);
    // Reports of earlier rounds stay in the server's list. Counting from here keeps the "link"
    // round from being satisfied by the report of the "location" round.
    const std::size_t from = server.requests().size();
    start(std::string("http://localhost:3000/?mode=to-local&how=") + how);
    // The page reports two seconds after its attempt. Had the window left, the page's timer would
    // have gone with it and no report would come, so a missing report is the failure here.
    auto still = wait_report("still-here", from);
    // Ends this round's shell before the assertion can return, and before the next round starts
    // its own.
    shell.reset();
    ASSERT_TRUE(still);
    EXPECT_EQ((*still)["how"], how);
    // The whole address is compared, query included, so a move to another page of the same server
    // would fail too.
    EXPECT_EQ((*still)["href"], std::string("http://localhost:3000/?mode=to-local&how=") + how);
  }
}

TEST_F(NavigationE2E, AFrameOfTheShellsOwnOriginDoesNotLoad) {
  start("http://localhost:3000/?mode=local-frame");
  auto frame = wait_report("frame");
  ASSERT_TRUE(frame) << shell->stderr_text();
  // Read two seconds after the frame was added, so this is not merely a load yet to begin. Had the
  // shell's page loaded, reading its address would throw and the report would say "another
  // origin".
  EXPECT_EQ((*frame)["inside"], "about:blank");
}

}  // namespace
}  // namespace orvantis::testing
