// The shell's page services called from a real page in the real engine: each result is
// reported back to the recording server as JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/page_test.hpp"
#include "support/session_lane.hpp"

namespace orvantis::testing {
namespace {

// Runs the table of calls, reports each answer, then does what ?do= asks of the window.
constexpr TestPage TEST_PAGE{.title = "services", .body = R"html(
<script>
async function answer(promise) {
  try { return {ok: true, value: await promise}; } catch (e) { return {ok: false, error: String(e)}; }
}
const shell = window.__WEBSHELL__;
const calls = {
  platform: () => shell.invoke('plugin:os|platform'),
  facts: async () => window.__WEBSHELL_OS__.platform,
  globalPlatform: () => window.webshell.os.platform(),
  locale: () => shell.invoke('plugin:os|locale'),
  hostname: () => window.webshell.os.hostname(),
  save: () => window.webshell.dialog.save({}),
  version: () => window.webshell.app.version(),
  title: () => window.webshell.window.title(),
  innerSize: () => window.webshell.window.innerSize(),
  webviewSize: () => window.webshell.webview.size(),
  visible: () => window.webshell.window.isVisible(),
  innerPosition: () => window.webshell.window.innerPosition(),
  outerPosition: () => window.webshell.window.outerPosition(),
  cursor: () => window.webshell.window.cursorPosition(),
  setTitle: () => window.webshell.window.setTitle('x'),
  channels: () => window.webshell.notification.channels(),
  join: () => window.webshell.path.join('/a', 'b/', '../c'),
  image: async () => {
    const rid = await window.webshell.image.new([1, 2, 3, 4, 5, 6, 7, 8], 2, 1);
    const answer = [await window.webshell.image.size(rid), await window.webshell.image.rgba(rid)];
    await window.webshell.resources.close(rid);
    return answer;
  },
  closedTwice: async () => {
    const rid = await window.webshell.image.new([0, 0, 0, 0], 1, 1);
    await window.webshell.resources.close(rid);
    return window.webshell.resources.close(rid).then(() => false, (e) => String(e).startsWith('there is no resource'));
  },
  menu: async () => {
    const m = window.webshell.menu;
    const [item] = await m.new('Check', {id: 'wrap', text: 'Wrap', checked: true});
    const [sub] = await m.new('Submenu', {text: 'View', items: [item]});
    const [menu] = await m.new('Menu', {items: [sub]});
    await m.setAsAppMenu(menu);
    await m.setText(item, 'Wrap lines');
    // A context menu is a window of its own to the display server: only when nothing
    // else is asked of the window afterwards.
    if (!location.search) await m.popup(sub, {x: 40, y: 40});
    return [(await m.items(sub)).map((e) => e.id), await m.text(item), await m.isChecked(item)];
  },
  helpMenu: () => window.webshell.menu.setAsHelpMenuForNSApp(1),
  trayWithoutHost: () => window.webshell.tray.new({title: 'x'}),
};
addEventListener('load', async () => {
  const results = {};
  for (const [name, call] of Object.entries(calls)) results[name] = await answer(call());
  report('table', results);
  const action = new URLSearchParams(location.search).get('do');
  if (action) report('did', await answer(window.webshell.window[action]()));
  if (action === 'toggleMaximize') {
    // The window manager carries out the zoom after the call has answered: ask until it shows.
    let state;
    for (let i = 0; i < 50; i++) {
      state = await answer(window.webshell.window.isMaximized());
      if (state.value === true) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    report('maximized', state);
  }
  setInterval(() => report('tick', {}), 200);
});
</script>
)html"};

// Both tests begin with start_table() and differ only in the query string. The page makes every
// call in its table, one after another, before it looks at `do`, so the full set of services is
// exercised in each run, whatever is asked of the window afterwards.
class ServicesE2E : public PageTestOf<TEST_PAGE> {
 protected:
  // `action` is the name of a method of window.webshell.window, or empty for none. The failure is
  // recorded with EXPECT_TRUE because gtest's ASSERT macros return void and cannot be used in a
  // function with a result; callers must therefore check the optional before reading it.
  std::optional<json> start_table(const std::string& action) {
    // "close" gives /services?do=close. An empty action leaves the query off altogether, which
    // also makes the page open its context menu, as it does that only when location.search is
    // empty.
    start("http://localhost:3000/services" + (action.empty() ? "" : "?do=" + action));
    auto table = wait_report("table");
    EXPECT_TRUE(table) << "the page never reported; the program said:\n" << shell->stderr_text();
    return table;
  }
};

// The page's answer() turns a rejected promise into {ok: false, error}, so a refused call is an
// ordinary row here and does not stop the calls after it.
TEST_F(ServicesE2E, ATableOfCallsFromThePage) {
  auto table = start_table("");
  ASSERT_TRUE(table);
  // The copy is const, and nlohmann's const operator[] does not add a missing key or check for
  // one. Each name looked up below must therefore also be a key of `calls` in the page.
  const json results = *table;
  // Rows whose whole answer is known beforehand. For example, join takes '/a', 'b/' and '../c',
  // where the '..' cancels 'b' and leaves /a/c; the image is 2 x 1 pixels at 4 bytes each, so 8
  // bytes come back. Lists are written with json::array because nlohmann reads a braced list of
  // pairs that each start with a string as an object.
  const std::pair<const char*, json> expected[] = {
      {"platform", {{"ok", true}, {"value", "linux"}}},
      {"facts", {{"ok", true}, {"value", "linux"}}},
      {"globalPlatform", {{"ok", true}, {"value", "linux"}}},
      {"locale", {{"ok", false}, {"error", "Command plugin:os|locale not allowed by ACL"}}},
      {"hostname", {{"ok", false}, {"error", "Command plugin:os|hostname not allowed by ACL"}}},
      {"save", {{"ok", false}, {"error", "Command plugin:dialog|save not allowed by ACL"}}},
      {"setTitle", {{"ok", false}, {"error", "Command plugin:window|set_title not allowed by ACL"}}},
      {"channels", {{"ok", false}, {"error", "notification channels are not supported on Linux"}}},
      {"version", {{"ok", true}, {"value", VELQ_VERSION}}},
      {"title", {{"ok", true}, {"value", "Orvantis"}}},
      {"innerSize", {{"ok", true}, {"value", {{"width", 1200}, {"height", 820}}}}},
      {"webviewSize", {{"ok", true}, {"value", {{"width", 1200}, {"height", 820}}}}},
      {"visible", {{"ok", true}, {"value", true}}},
      {"join", {{"ok", true}, {"value", "/a/c"}}},
      {"image",
       {{"ok", true},
        {"value", json::array({json{{"width", 2}, {"height", 1}}, json::array({1, 2, 3, 4, 5, 6, 7, 8})})}}},
      {"closedTwice", {{"ok", true}, {"value", true}}},
      {"menu", {{"ok", true}, {"value", json::array({json::array({"wrap"}), "Wrap lines", true})}}},
      {"helpMenu", {{"ok", false}, {"error", "menu.set_as_help_menu_for_nsapp is not supported on Linux"}}},
      // The test session has no status area.
      {"trayWithoutHost",
       {{"ok", false},
        {"error",
         "the desktop has no status-notifier host: nothing on the session bus answers as "
         "org.kde.StatusNotifierWatcher"}}},
  };
  for (const auto& [name, answer] : expected) EXPECT_EQ(results[name], answer) << name;

  // Where the window and the pointer are: X11 tells, Wayland tells no client.
  const bool wayland = session_lane() == Lane::wayland;
  // Kept apart from the table above because the answer depends on the lane, and under X11 the
  // numbers depend on where the window and pointer happen to be. The second member is the error
  // expected under Wayland only.
  const std::pair<const char*, const char*> positions[] = {
      {"innerPosition", "window positions are not available on this display server"},
      {"outerPosition", "window positions are not available on this display server"},
      {"cursor", "the pointer position is not available on this display server"},
  };
  for (const auto& [name, refusal] : positions) {
    if (wayland) {
      // The extra parentheses stop the preprocessor from splitting the braced list at its commas
      // into further macro arguments.
      EXPECT_EQ(results[name], (json{{"ok", false}, {"error", refusal}})) << name;
    } else {
      EXPECT_EQ(results[name]["ok"], true) << name << ": " << results[name];
      // Only the type is checked: is_number_integer() accepts signed and unsigned values, so -5
      // passes and 12.5 does not.
      EXPECT_TRUE(results[name]["value"]["x"].is_number_integer()) << name << ": " << results[name];
      EXPECT_TRUE(results[name]["value"]["y"].is_number_integer()) << name << ": " << results[name];
    }
  }
}

TEST_F(ServicesE2E, ThePageCanMinimiseCloseAndZoomTheMainWindow) {
  struct Case {
    const char* action;
    // Also tells whether a "maximized" report will follow, which the page sends for toggleMaximize
    // alone.
    bool stays_visible;
  };
  for (const Case& c : {Case{"minimize", false}, Case{"close", false}, Case{"toggleMaximize", true}}) {
    SCOPED_TRACE(c.action);
    // Taken before the program starts, so that the waits below skip what earlier rounds recorded.
    // A successful "did" looks the same for all three actions, and an old one would otherwise pass
    // for this round's.
    std::size_t before = server.requests().size();
    ASSERT_TRUE(start_table(c.action));
    auto did = wait_report("did", before, 15s);
    ASSERT_TRUE(did);
    // These actions have no result to give, but the comparison still requires the "value" key to
    // be present and null.
    EXPECT_EQ(*did, (json{{"ok", true}, {"value", nullptr}}));
    if (c.stays_visible) {
      // The page asks up to 50 times, 100 ms apart, so about 5 s plus the calls themselves, which
      // fits in the 15 s. It reports the last state even if the zoom never showed, so that case
      // fails on the value below and not as a timeout.
      auto maximized = wait_report("maximized", before, 15s);
      ASSERT_TRUE(maximized);
      EXPECT_EQ(*maximized, (json{{"ok", true}, {"value", true}}));
      EXPECT_TRUE(window_visible());
    } else {
      // Polled, because the answer to the call does not prove that the window has already left the
      // screen.
      EXPECT_TRUE(eventually([] { return !window_visible(); }, 10s));
    }
    // The page and the program run on: closing only hid the window.
    std::size_t ticks = server.requests().size();
    // Searching from `ticks` accepts only a tick recorded after the window's state was checked.
    // The page starts ticking once its action is done and reported.
    EXPECT_TRUE(wait_report("tick", ticks, 10s));
    EXPECT_TRUE(shell->running());
    // Lets go of this round's process before the next one starts; window_visible() takes no window
    // id, so it could not tell the windows of two rounds apart.
    shell.reset();
  }
}

}  // namespace
}  // namespace orvantis::testing
