// Keys reach the page before the menu's accelerators: what the page cancels does nothing
// else, what it leaves alone does what the menu item does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/page_test.hpp"

namespace orvantis::testing {
namespace {

// A focused text field. Every Ctrl key's keydown is reported with the field's text a moment
// later; the keys named in ?cancel= (letters) are cancelled, and the page's own undo of a
// cancelled Ctrl+Z marks the field.
constexpr TestPage TEST_PAGE{.title = "keys", .body = R"html(
<textarea id="field"></textarea>
<script>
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
</script>
)html"};

class KeysE2E : public PageTestOf<TEST_PAGE> {
 protected:
  void start_typed(const std::string& cancel) {
    start_shown("http://localhost:3000/keys?cancel=" + cancel, "ready");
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
};

TEST_F(KeysE2E, KeysThePageCancelsDoNothingElse) {
  start_typed("w,z");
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
  EXPECT_TRUE(window_visible()) << "Ctrl+W hid the window though the page cancelled it";
}

TEST_F(KeysE2E, KeysThePageLeavesAloneRunTheMenusAction) {
  start_typed("");
  ASSERT_TRUE(send_keys(*window, "ctrl+z"));
  auto undo = keydown("z");
  ASSERT_TRUE(undo) << "the page never saw Ctrl+Z";
  EXPECT_FALSE((*undo)["prevented"]);
  EXPECT_EQ((*undo)["text"], "") << "the native undo did not take back the typing";

  ASSERT_TRUE(send_keys(*window, "ctrl+w"));
  auto close = keydown("w");
  ASSERT_TRUE(close) << "the page never saw Ctrl+W";
  EXPECT_FALSE((*close)["prevented"]);
  EXPECT_TRUE(eventually([] { return !window_visible(); }, 10s)) << "the window is still shown";
  EXPECT_TRUE(shell->running());
}

}  // namespace
}  // namespace orvantis::testing
