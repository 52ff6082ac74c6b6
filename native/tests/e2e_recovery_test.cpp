// A page whose web process dies or hangs comes back: reloaded at once after a crash, behind a
// dialog after repeated crashes or a hang.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/page_test.hpp"
#include "support/picture.hpp"

namespace orvantis::testing {
namespace {

// Reports each load with the answer of a bridge call. The key "l" makes its script loop
// forever; "b" keeps it busy for 20 seconds.
constexpr TestPage TEST_PAGE{.title = "recovery", .body = R"html(
<textarea id="field"></textarea>
<script>
addEventListener('keydown', (e) => {
  if (e.key === 'l') for (;;) {}
  if (e.key === 'b') { const end = Date.now() + 20000; while (Date.now() < end) {} report('idle'); }
});
document.getElementById('field').focus();
window.__WEBSHELL__.invoke('plugin:os|platform').then(
  (platform) => report('load', {platform, href: location.href}),
  (error) => report('load', {error: String(error)}));
</script>
)html"};

constexpr const char* STOPPED_TITLE = "^The page stopped$";
constexpr const char* HUNG_TITLE = "^The page is not responding$";

class RecoveryE2E : public PageTestOf<TEST_PAGE> {
 protected:
  void SetUp() override {
    start("http://localhost:3000/work?x=1");
    ASSERT_TRUE(wait_load()) << shell->stderr_text();
    window = wait_for_visible_window(10s);
    ASSERT_TRUE(window);
  }

  // The next load report after the ones seen so far, checked: the bridge answered it.
  ::testing::AssertionResult wait_load(std::chrono::milliseconds timeout = 30s) {
    const std::size_t seen = count("load");
    std::optional<json> data;
    eventually(
        [&] {
          auto all = reports("load");
          if (all.size() > seen) data = all[seen];
          return data.has_value();
        },
        timeout);
    if (!data) return ::testing::AssertionFailure() << "no load report";
    if (*data != json{{"platform", "linux"}, {"href", "http://localhost:3000/work?x=1"}})
      return ::testing::AssertionFailure() << "the page loaded without a working bridge: " << *data;
    return ::testing::AssertionSuccess();
  }

  void kill_web_process() {
    std::vector<pid_t> web = descendants_running(shell->pid(), "WebKitWebProcess");
    ASSERT_FALSE(web.empty()) << "no web process under the shell";
    for (pid_t pid : web) ::kill(pid, SIGKILL);
  }

  // Types `key` to start the page's script, then keeps giving the page input (the engine
  // notices a hang when the page does not take it) until the hang dialog is up.
  std::optional<std::string> hang_dialog_after(const std::string& key, std::chrono::seconds timeout) {
    if (!send_keys(*window, key)) return std::nullopt;
    std::optional<std::string> dialog;
    eventually(
        [&] {
          (void)send_keys(*window, "x");
          return (dialog = wait_for_window_titled(HUNG_TITLE, 1s)).has_value();
        },
        timeout);
    return dialog;
  }
};

TEST_F(RecoveryE2E, AKilledPageLoadsAgainAtItsAddressWithAWorkingBridge) {
  kill_web_process();
  EXPECT_TRUE(wait_load()) << shell->stderr_text();
  EXPECT_FALSE(wait_for_window_titled(STOPPED_TITLE, 1s));
  EXPECT_TRUE(shell->running());
}

TEST_F(RecoveryE2E, AThirdCrashWithinAMinuteStopsReloadingAndAsksTheUser) {
  for (int round = 0; round < 2; ++round) {
    kill_web_process();
    ASSERT_TRUE(wait_load()) << "round " << round << ": " << shell->stderr_text();
  }
  kill_web_process();
  auto dialog = wait_for_window_titled(STOPPED_TITLE, 15s);
  ASSERT_TRUE(dialog) << "no dialog after the third crash";
  EXPECT_FALSE(wait_load(2s)) << "the page was reloaded a third time by itself";
  std::this_thread::sleep_for(500ms);  // drawn
  EXPECT_TRUE(screenshot("page-stopped.png"));

  ASSERT_TRUE(send_keys(*dialog, "alt+r"));
  EXPECT_TRUE(wait_load()) << shell->stderr_text();
  EXPECT_TRUE(eventually([] { return !wait_for_window_titled(STOPPED_TITLE, 0s); }, 5s));
}

TEST_F(RecoveryE2E, AHungPageOffersWaitOrReloadAndReloadBringsItBack) {
  auto dialog = hang_dialog_after("l", 40s);
  ASSERT_TRUE(dialog) << "no dialog for the hung page";
  std::this_thread::sleep_for(500ms);  // drawn
  EXPECT_TRUE(screenshot("page-not-responding.png"));

  ASSERT_TRUE(send_keys(*dialog, "alt+r"));
  EXPECT_TRUE(wait_load()) << shell->stderr_text();
  EXPECT_TRUE(eventually([] { return !wait_for_window_titled(HUNG_TITLE, 0s); }, 5s));
}

TEST_F(RecoveryE2E, TheHangDialogGoesByItselfWhenThePageAnswersAgain) {
  ASSERT_TRUE(hang_dialog_after("b", 18s)) << "no dialog for the busy page";
  ASSERT_TRUE(wait_report("idle"));
  EXPECT_TRUE(eventually([] { return !wait_for_window_titled(HUNG_TITLE, 0s); }, 10s))
      << "the dialog stayed after the page answered";
  EXPECT_EQ(count("load"), 1u) << "the page was reloaded though nobody asked";
}

}  // namespace
}  // namespace orvantis::testing
