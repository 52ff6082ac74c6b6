// Keys reach the page before the menu's accelerators: what the page cancels does nothing
// else, what it leaves alone does what the menu item does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/http_recorder.hpp"
#include "support/shell_process.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using orvantis::testing::eventually;
using orvantis::testing::HttpRecorder;
using orvantis::testing::RecordedRequest;
using orvantis::testing::report_data;
using orvantis::testing::report_kind;
using orvantis::testing::send_keys;
using orvantis::testing::ShellProcess;

// A focused text field. Every Ctrl key's keydown is reported with the field's text a moment
// later; the keys named in ?cancel= (letters) are cancelled, and the page's own undo of a
// cancelled Ctrl+Z marks the field.
constexpr const char* TEST_PAGE = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>keys</title></head><body>
<textarea id="field"></textarea>
<script>
const report = (kind, data) =>
  fetch('/report?kind=' + kind + '&data=' + encodeURIComponent(JSON.stringify(data ?? null)), {cache: 'no-store'});
const cancel = (new URLSearchParams(location.search).get('cancel') ?? '').split(',');
const field = document.getElementById('field');
addEventListener('keydown', (e) => {
  if (!e.ctrlKey) return;
  const key = e.key.toLowerCase();
  if (cancel.includes(key)) {
    e.preventDefault();
    if (key === 'z') field.dataset.ownUndo = 'yes';
  }
  setTimeout(() => report('keydown', {key, prevented: e.defaultPrevented, text: field.value,
                                      ownUndo: field.dataset.ownUndo ?? 'no'}), 300);
});
field.addEventListener('input', () => report('typed', field.value));
field.focus();
report('ready');
</script></body></html>
)html";

class KeysE2E : public ::testing::Test {
 protected:
  void start(const std::string& cancel) {
    shell.emplace(std::map<std::string, std::string>{
        {"VELQ_DESKTOP_URL", "http://localhost:3000/keys?cancel=" + cancel}});
    ASSERT_TRUE(server.wait_for([](const RecordedRequest& r) { return report_kind(r) == "ready"; }, 30s))
        << shell->stderr_text();
    window = orvantis::testing::wait_for_visible_window(10s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(send_keys(*window, "a b c"));
    ASSERT_TRUE(server.wait_for(
        [](const RecordedRequest& r) { return report_kind(r) == "typed" && report_data(r) == "abc"; }, 10s))
        << "the text field did not get the typing";
  }

  std::optional<json> keydown(const std::string& key) {
    auto r = server.wait_for(
        [&](const RecordedRequest& req) {
          return report_kind(req) == "keydown" && report_data(req)["key"] == key;
        },
        10s);
    if (!r) return std::nullopt;
    return report_data(*r);
  }

  HttpRecorder server{3000, TEST_PAGE};
  std::optional<ShellProcess> shell;
  std::optional<std::string> window;
};

TEST_F(KeysE2E, KeysThePageCancelsDoNothingElse) {
  start("w,z");
  ASSERT_TRUE(send_keys(*window, "ctrl+z"));
  auto undo = keydown("z");
  ASSERT_TRUE(undo) << "the page never saw Ctrl+Z";
  EXPECT_EQ(*undo, (json{{"key", "z"}, {"prevented", true}, {"text", "abc"}, {"ownUndo", "yes"}}))
      << "only the page's own undo runs";

  ASSERT_TRUE(send_keys(*window, "ctrl+w"));
  auto close = keydown("w");
  ASSERT_TRUE(close) << "the page never saw Ctrl+W";
  EXPECT_TRUE((*close)["prevented"]);
  std::this_thread::sleep_for(1s);  // a hide would have happened by now
  EXPECT_TRUE(orvantis::testing::window_visible()) << "Ctrl+W hid the window though the page cancelled it";
}

TEST_F(KeysE2E, KeysThePageLeavesAloneRunTheMenusAction) {
  start("");
  ASSERT_TRUE(send_keys(*window, "ctrl+z"));
  auto undo = keydown("z");
  ASSERT_TRUE(undo) << "the page never saw Ctrl+Z";
  EXPECT_FALSE((*undo)["prevented"]);
  EXPECT_EQ((*undo)["text"], "") << "the native undo did not take back the typing";

  ASSERT_TRUE(send_keys(*window, "ctrl+w"));
  auto close = keydown("w");
  ASSERT_TRUE(close) << "the page never saw Ctrl+W";
  EXPECT_FALSE((*close)["prevented"]);
  EXPECT_TRUE(eventually([] { return !orvantis::testing::window_visible(); }, 10s)) << "the window is still shown";
  EXPECT_TRUE(shell->running());
}

}  // namespace
