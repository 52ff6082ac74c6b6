// The hosted app used as people use it in its window: quitting asks a page with unsaved
// changes, the zoom keys, full screen without the window's controls, the clipboard read by the
// app and by no frame of another origin, printing (by the page only after the user acted, by no
// such frame), signals while a dialog is open, and the keys of the developer tools.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/command_output.hpp"
#include "support/page_test.hpp"
#include "support/picture.hpp"

namespace orvantis::testing {
namespace {

// A text field that reports what is typed, a button at a fixed place that reads the clipboard
// (or, with ?fullscreen, asks for full screen; with ?popups, opens 30 context menus of its own
// and one pointing far outside the window; with ?print, prints, and again 300 ms later), links
// to the product and to another site, and the page's size on each resize. ?frame shows
// FRAME_PAGE of another origin under the links; ?print also prints as the page loads. ?unsaved
// asks before the page is left while the field holds text, and F9
// goes to another page of the app; ?cancelzoom cancels Ctrl+=, ?cancelfind Ctrl+F; ?keys
// reports every key the page gets; ?overlay reports where the window controls leave the title
// bar area free, at load and on each change; ?drops shows a drop zone that
// takes drops and reports the drag's events and the dropped files, and a file field.
constexpr TestPage TEST_PAGE{.title = "app window",
                             .head = R"html(<style>
html, body { margin: 0; height: 100%; background: #3366cc; }
#field { position: fixed; left: 300px; top: 120px; width: 300px; height: 80px; }
#button { position: fixed; left: 300px; top: 300px; width: 200px; height: 100px; }
a { position: fixed; left: 700px; font-size: 30px; color: white; }
</style>)html",
                             .body = R"html(
<textarea id="field"></textarea><button id="button">button</button>
<div id="zone" hidden style="position: fixed; left: 40px; top: 420px; width: 220px; height: 200px; background: #fc3"></div>
<input id="picker" type="file" hidden style="position: fixed; left: 40px; top: 680px; width: 220px; height: 40px">
<iframe id="frame" style="position: fixed; left: 650px; top: 480px; width: 500px; height: 280px; border: 0"></iframe>
<a href="https://app.orvantis.com/help" style="top: 300px">product help</a>
<p style="position: fixed; left: 40px; top: 240px; color: white">apple pie, Apple cake and an apple</p>
<a href="https://example.com/" style="top: 400px">elsewhere</a>
<script>
const params = new URLSearchParams(location.search);
const field = document.getElementById('field');
const size = () => ({width: innerWidth, height: innerHeight});
if (params.has('unsaved')) {
  addEventListener('beforeunload', (e) => { if (field.value) { e.preventDefault(); e.returnValue = ''; } });
  addEventListener('keydown', (e) => { if (e.key === 'F9') location.href = '/elsewhere'; });
}
if (params.has('hang'))
  addEventListener('beforeunload', () => { for (;;) {} });
if (params.has('frame')) document.getElementById('frame').src = 'http://127.0.0.1:8001/frame';
if (params.has('print')) print();  // nothing done by the user yet
if (params.has('drops')) {
  const zone = document.getElementById('zone'), picker = document.getElementById('picker');
  zone.hidden = picker.hidden = false;
  for (const type of ['dragenter', 'dragover', 'dragleave'])
    zone.addEventListener(type, (e) => {
      e.preventDefault();
      if (type !== 'dragover' || !zone.seen) report(type, {types: [...e.dataTransfer.types]});
      if (type === 'dragover') zone.seen = true;
    });
  zone.addEventListener('drop', async (e) => {
    e.preventDefault();
    const files = await Promise.all([...e.dataTransfer.files].map(async (f) =>
        ({name: f.name, size: f.size, type: f.type, modified: f.lastModified, text: await f.text()})));
    report('dropped', {types: [...e.dataTransfer.types], files, x: e.clientX, y: e.clientY,
                       text: e.dataTransfer.getData('text/plain')});
  });
  picker.addEventListener('change', () => report('picked', [...picker.files].map((f) => f.name)));
}
if (params.has('overlay')) {
  const o = navigator.windowControlsOverlay;
  const tell = () => {
    const r = o.getTitlebarAreaRect();
    report('overlay', {visible: o.visible, x: r.x, y: r.y, width: r.width, height: r.height, inner: innerWidth,
                       css: getComputedStyle(document.documentElement).getPropertyValue('--titlebar-area-x').trim()});
  };
  o.ongeometrychange = tell;
  // The shell measures the window, whose new size reaches the page's innerWidth a little later:
  // after the first report, a resize is told too.
  addEventListener('load', () => {
    tell();
    addEventListener('resize', tell);
  });
}
if (params.has('keys')) addEventListener('keydown', (e) => report('key', e.key));
if (params.has('cancelfind'))
  addEventListener('keydown', (e) => { if (e.ctrlKey && e.key === 'f') { e.preventDefault(); report('own-find'); } });
if (params.has('cancelzoom')) {
  addEventListener('keydown', (e) => { if (e.ctrlKey && e.key === '=') e.preventDefault(); });
  addEventListener('wheel', (e) => { if (e.ctrlKey) e.preventDefault(); }, {passive: false});
}
addEventListener('resize', () => report('size', size()));
field.addEventListener('input', () => report('typed', field.value));
field.addEventListener('paste', (e) => report('paste', {types: [...e.clipboardData.types],
                                                       text: e.clipboardData.getData('text/plain')}));
document.getElementById('button').addEventListener('click', async () => {
  if (params.has('fullscreen')) return document.documentElement.requestFullscreen();
  if (params.has('print')) {
    print();  // returns once the dialog is closed
    report('printed');
    return setTimeout(() => { print(); report('printed-again'); }, 300);
  }
  if (params.has('popups')) {
    const m = window.webshell.menu;
    const [item] = await m.new('MenuItem', {id: 'item', text: 'Page item'});
    const [menu] = await m.new('Menu', {items: [item]});
    for (let i = 0; i < 30; i++) await m.popup(menu, {x: 40 + i, y: 40});
    await m.popup(menu, {x: 1e9, y: -1e9});
    return report('popped');
  }
  navigator.clipboard.readText().then((text) => report('clipboard', {text}),
                                      (e) => report('clipboard', {error: e.name}));
  field.focus();
});
addEventListener('fullscreenchange', () => report('fullscreen', !!document.fullscreenElement));
field.focus();
report('ready', size());
</script>
)html"};

class AppWindowE2E : public PageTestOf<TEST_PAGE> {
 protected:
  void start_typed(const std::string& url, std::map<std::string, std::string> env = {}) {
    start_shown(url, "ready", std::move(env));
    ASSERT_TRUE(window);
    ASSERT_TRUE(send_keys(*window, "a b c"));
    ASSERT_TRUE(wait_report("typed", 0, 10s)) << "the text field did not get the typing";
    ASSERT_TRUE(eventually([&] { return reports("typed").back() == "abc"; }, 10s));
  }

  // Turns the mouse wheel one notch over the page with Ctrl held: up (button 4) or down (5).
  bool ctrl_wheel(int button) {
    return command_output("xdotool mousemove --window " + *window + " 900 650 keydown ctrl click " +
                          std::to_string(button) + " keyup ctrl")
        .has_value();
  }

  bool drag_to(const std::string& from, int x, int y, std::chrono::milliseconds hold = 500ms) {
    return drag_between(from, *window, x, y, hold);
  }

  bool click_button() {
    return command_output("xdotool mousemove --window " + *window + " 400 350 click 1").has_value();
  }

  // The program's accessible objects as a screen reader sees them: role and name of each.
  std::vector<std::pair<std::string, std::string>> accessible_nodes() {
    auto out = command_output(
        std::string(VELQ_TEST_SUPPORT_DIR) + "/accessible_tree.py " + std::to_string(shell->pid()), 20s);
    std::vector<std::pair<std::string, std::string>> nodes;
    if (!out) return nodes;
    const json tree = json::parse(*out);
    for (const auto& node : tree.at("nodes")) nodes.emplace_back(node.at("role"), node.at("name"));
    return nodes;
  }

  // The names of the menu items shown.
  std::vector<std::string> menu_items() {
    std::vector<std::string> items;
    for (const auto& [role, name] : accessible_nodes())
      if (role == "menu item") items.push_back(name);
    return items;
  }

  // Right-clicks at (x, y) of the window and returns the names of the context menu's items
  // once there are any (empty when none show up).
  std::vector<std::string> context_menu_at(int x, int y) {
    (void)command_output("xdotool mousemove --window " + *window + " " + std::to_string(x) + " " +
                         std::to_string(y) + " click 3");
    std::vector<std::string> items;
    eventually(
        [&] {
          items = menu_items();
          return !items.empty();
        },
        10s);
    return items;
  }

  // Escape, and wait until the menu is gone: a right-click while it still shows would only
  // close it.
  void close_context_menu() {
    ASSERT_TRUE(send_keys(*window, "Escape"));
    ASSERT_TRUE(eventually([&] { return menu_items().empty(); }, 5s)) << "a menu is left after Escape";
  }

  // The data of the first report of `kind` after the first `from` requests.
  std::optional<json> next(const std::string& kind, std::size_t from) { return wait_report(kind, from, 10s); }

  // Presses `keys`, which must bring up the question `title` over the page with "abc" typed;
  // answers it with Return, its default, and checks that the page stayed as it was: the field
  // keeps its text and takes more.
  void keep_page_through_question(const std::string& keys, const char* title) {
    ASSERT_TRUE(send_keys(*window, keys));
    auto question = wait_for_window_titled(title, 10s);
    ASSERT_TRUE(question) << "no question before the unsaved text was thrown away";
    ASSERT_TRUE(send_keys(*question, "Return")) << "the default answer";
    EXPECT_TRUE(eventually([&] { return !wait_for_window_titled(title, 0s); }, 5s));
    const std::size_t before = server.requests().size();
    ASSERT_TRUE(send_keys(*window, "d"));
    auto typed = next("typed", before);
    ASSERT_TRUE(typed) << "the page did not stay";
    EXPECT_EQ(*typed, "abcd");
  }
};

// The titles of the questions asked before unsaved changes are thrown away.
constexpr const char* QUIT_TITLE = "Quit Orvantis?";
constexpr const char* LEAVE_TITLE = "Leave this page?";

TEST_F(AppWindowE2E, QuitAsksAPageWithUnsavedChangesAndCancelKeepsIt) {
  start_typed("http://localhost:3000/editor?unsaved");
  ASSERT_NO_FATAL_FAILURE(keep_page_through_question("ctrl+q", QUIT_TITLE));  // Cancel
  EXPECT_FALSE(shell->wait_exit(1s)) << "Cancel ended the shell";

  ASSERT_TRUE(send_keys(*window, "ctrl+q"));
  auto question = wait_for_window_titled(QUIT_TITLE, 10s);
  ASSERT_TRUE(question);
  ASSERT_TRUE(send_keys(*question, "alt+q"));
  EXPECT_EQ(shell->wait_exit(10s), 0) << "Quit in the question did not end the shell";
}

// The same question, not the engine's own dialog, when the page is about to go in the window.
TEST_F(AppWindowE2E, LeavingAPageWithUnsavedChangesInTheWindowAsksTheShellsQuestion) {
  start_typed("http://localhost:3000/editor?unsaved");
  ASSERT_NO_FATAL_FAILURE(keep_page_through_question("F9", LEAVE_TITLE));  // Stay
  EXPECT_FALSE(requested("/elsewhere"));

  ASSERT_TRUE(send_keys(*window, "F9"));
  auto question = wait_for_window_titled(LEAVE_TITLE, 10s);
  ASSERT_TRUE(question);
  ASSERT_TRUE(send_keys(*question, "alt+l"));
  EXPECT_TRUE(eventually([&] { return requested("/elsewhere"); }, 10s)) << "Leave kept the page";
  EXPECT_TRUE(shell->running());
}

TEST_F(AppWindowE2E, APageThatDoesNotAskQuitsAtOnceAndAHungOneWithinABound) {
  start_typed("http://localhost:3000/editor");
  ASSERT_TRUE(send_keys(*window, "ctrl+q"));
  EXPECT_EQ(shell->wait_exit(5s), 0);
  EXPECT_FALSE(wait_for_window_titled(QUIT_TITLE, 0s));

  start_typed("http://localhost:3000/editor?hang");
  ASSERT_TRUE(send_keys(*window, "ctrl+q"));
  EXPECT_EQ(shell->wait_exit(8s), 0) << "a page stuck in its beforeunload kept the shell from quitting";
}

TEST_F(AppWindowE2E, ZoomKeysAndWheelThePageLeavesZoomInStepsAndCtrl0Resets) {
  start_typed("http://localhost:3000/editor");
  EXPECT_EQ((*loaded)["width"], 1200);
  std::size_t from = server.requests().size();
  ASSERT_TRUE(send_keys(*window, "ctrl+plus"));
  auto in = next("size", from);
  ASSERT_TRUE(in) << "Ctrl++ did not zoom";
  // 110 %: the page is laid out 1200 / 1.1 CSS pixels wide. (The engine keeps devicePixelRatio
  // at the screen's, unlike browsers.)
  EXPECT_EQ((*in)["width"], 1090);

  ASSERT_TRUE(send_keys(*window, "ctrl+minus ctrl+minus"));
  ASSERT_TRUE(eventually([&] { return reports("size").back()["width"] == 1333; }, 10s))
      << "Ctrl+- twice did not zoom out to 90 %";

  ASSERT_TRUE(send_keys(*window, "ctrl+0"));
  ASSERT_TRUE(eventually([&] { return reports("size").back()["width"] == 1200; }, 10s))
      << "Ctrl+0 did not return to 100 %";

  ASSERT_TRUE(ctrl_wheel(4));
  ASSERT_TRUE(eventually([&] { return reports("size").back()["width"] == 1090; }, 10s))
      << "Ctrl+wheel up did not zoom in";
  ASSERT_TRUE(ctrl_wheel(5));
  ASSERT_TRUE(ctrl_wheel(5));
  ASSERT_TRUE(eventually([&] { return reports("size").back()["width"] == 1333; }, 10s))
      << "Ctrl+wheel down twice did not zoom out to 90 %";
}

TEST_F(AppWindowE2E, AZoomKeyOrWheelThePageCancelsDoesNothing) {
  start_typed("http://localhost:3000/editor?cancelzoom");
  ASSERT_TRUE(send_keys(*window, "ctrl+equal"));
  ASSERT_TRUE(ctrl_wheel(4));
  std::this_thread::sleep_for(1500ms);  // a zoom would have resized the page by now
  EXPECT_EQ(count("size"), 0u);
}

TEST_F(AppWindowE2E, FullScreenHidesTheWindowControlsUntilItEnds) {
  start_shown("http://localhost:3000/video?fullscreen", "ready");
  ASSERT_TRUE(window);
  const Pixel page{0x33, 0x66, 0xcc};
  // The strip's corner: the controls are drawn over the page there.
  auto controls_shown = [&](const std::string& name) {
    auto shot = window_screenshot(*window, name);
    if (!shot) return true;
    for (int y = 18; y < 40; ++y)
      for (int x = 16; x < 120; ++x)
        if (shot->at(x, y) != page) return true;
    return false;
  };
  EXPECT_TRUE(controls_shown("fullscreen-before.png"));
  ASSERT_TRUE(click_button());
  ASSERT_TRUE(eventually([&] { return count("fullscreen") == 1; }, 10s)) << seen();
  EXPECT_TRUE(reports("fullscreen")[0].get<bool>());
  EXPECT_TRUE(eventually([&] { return !controls_shown("fullscreen-on.png"); }, 5s))
      << "the window's controls are drawn over the full-screen page";

  ASSERT_TRUE(send_keys(*window, "Escape"));
  ASSERT_TRUE(eventually([&] { return count("fullscreen") == 2; }, 10s));
  EXPECT_TRUE(eventually([&] { return controls_shown("fullscreen-off.png"); }, 5s))
      << "the controls did not come back";

  // F11 makes the window itself full screen, without the controls, and back; the page's own
  // full screen is not asked for.
  auto window_full_screen = [&] {
    return command_output("xprop -id " + *window + " _NET_WM_STATE").value_or("").find("FULLSCREEN") !=
           std::string::npos;
  };
  ASSERT_TRUE(send_keys(*window, "F11"));
  EXPECT_TRUE(eventually(window_full_screen, 5s)) << "F11 did not make the window full screen";
  EXPECT_TRUE(eventually([&] { return !controls_shown("f11-on.png"); }, 5s)) << "the controls stayed";
  ASSERT_TRUE(send_keys(*window, "F11"));
  EXPECT_TRUE(eventually([&] { return !window_full_screen(); }, 5s)) << "F11 did not end full screen";
  EXPECT_TRUE(eventually([&] { return controls_shown("f11-off.png"); }, 5s))
      << "the controls did not come back";
  EXPECT_EQ(count("fullscreen"), 2u);

  // F11 during the page's full screen ends it, as Escape does.
  ASSERT_TRUE(click_button());
  ASSERT_TRUE(eventually([&] { return count("fullscreen") == 3; }, 10s)) << seen();
  ASSERT_TRUE(eventually(window_full_screen, 5s));
  ASSERT_TRUE(send_keys(*window, "F11"));
  EXPECT_TRUE(eventually([&] { return !window_full_screen(); }, 5s)) << "F11 did not end full screen";
  EXPECT_TRUE(eventually([&] { return controls_shown("f11-page-off.png"); }, 5s));
  EXPECT_TRUE(
      eventually([&] { return count("fullscreen") == 4 && !reports("fullscreen")[3].get<bool>(); }, 5s))
      << "the page was not told its full screen ended: " << seen();
}

// Ctrl+F opens the shell's find bar, away from the window controls, with the number of
// matches; Escape closes it and the keys go back to the page. A page with a find of its own
// keeps Ctrl+F.
TEST_F(AppWindowE2E, CtrlFFindsInThePageUnlessThePageTakesIt) {
  start_typed("http://localhost:3000/editor?keys");
  auto named = [&](const std::string& name) {
    for (const auto& [role, node] : accessible_nodes())
      if (node == name) return true;
    return false;
  };
  ASSERT_TRUE(send_keys(*window, "ctrl+f"));
  ASSERT_TRUE(eventually([&] { return named("Find in page"); }, 10s)) << "no find bar";
  ASSERT_TRUE(send_keys(*window, "a p p l e"));
  EXPECT_TRUE(eventually([&] { return named("3 matches"); }, 10s)) << "no count of the matches";
  ASSERT_TRUE(send_keys(*window, "Return shift+Return F3 ctrl+g"));
  EXPECT_TRUE(named("3 matches")) << "stepping through the matches changed their count";
  (void)window_screenshot(*window, "find-bar.png");
  ASSERT_TRUE(send_keys(*window, "z"));
  EXPECT_TRUE(eventually([&] { return named("No matches"); }, 10s));
  ASSERT_TRUE(send_keys(*window, "Escape"));
  EXPECT_TRUE(eventually([&] { return !named("Find in page"); }, 10s)) << "Escape left the bar open";
  const std::size_t before = server.requests().size();
  ASSERT_TRUE(send_keys(*window, "F8"));
  EXPECT_EQ(next("key", before).value_or(""), "F8") << "the keys did not go back to the page";
  EXPECT_EQ(count("ready"), 1u);
}

TEST_F(AppWindowE2E, APageWithAFindOfItsOwnKeepsCtrlF) {
  start_typed("http://localhost:3000/editor?cancelfind");
  ASSERT_TRUE(send_keys(*window, "ctrl+f"));
  ASSERT_TRUE(wait_report("own-find", 0, 10s));
  for (const auto& [role, name] : accessible_nodes()) EXPECT_NE(name, "Find in page");
}

// The page learns which part of the controls' strip is free, in CSS pixels, through
// navigator.windowControlsOverlay and the root's CSS properties, and hears of each change.
TEST_F(AppWindowE2E, ThePageLearnsWhereTheWindowControlsAre) {
  start_shown("http://localhost:3000/editor?overlay", "ready");
  ASSERT_TRUE(window);
  auto area = wait_report("overlay", 0, 10s);
  ASSERT_TRUE(area) << seen();
  const json first = *area;
  EXPECT_TRUE(first["visible"].get<bool>()) << first.dump();
  const double x = first["x"].get<double>();
  EXPECT_GT(x, 100) << "the free area starts left of the menu button: " << first.dump();
  EXPECT_LT(x, 260) << first.dump();
  EXPECT_EQ(first["y"], 0);
  EXPECT_GT(first["height"].get<double>(), 30) << first.dump();
  EXPECT_LT(first["height"].get<double>(), 70) << first.dump();
  EXPECT_EQ(first["width"].get<double>(), first["inner"].get<double>() - x) << first.dump();
  EXPECT_EQ(first["css"], std::to_string(static_cast<int>(x)) + "px") << first.dump();

  ASSERT_TRUE(send_keys(*window, "F11"));
  EXPECT_TRUE(eventually(
      [&] {
        const json last = reports("overlay").back();
        return !last["visible"].get<bool>() && last["width"] == 0;
      },
      10s))
      << "no change in full screen: " << reports("overlay").back().dump();
  ASSERT_TRUE(send_keys(*window, "F11"));
  ASSERT_TRUE(eventually([&] { return reports("overlay").back()["visible"].get<bool>(); }, 10s)) << seen();

  ASSERT_TRUE(resize_window(*window, 1000, 700));
  EXPECT_TRUE(eventually(
      [&] {
        const json last = reports("overlay").back();
        return last["inner"] == 1000 && last["x"] == x && last["width"].get<double>() == 1000 - x;
      },
      10s))
      << reports("overlay").back().dump();
}

// Another program's text, offered only as `target` (by default UTF8_STRING, the way terminals
// and xclip do).
void offer_clipboard_text(const std::string& text, const std::string& target = "UTF8_STRING") {
  // xclip stays to serve the text, in the background: it must not hold the output open.
  (void)command_output("printf %s '" + text + "' | xclip -selection clipboard -t " + target +
                       " >/dev/null 2>&1");
}

// A paste from another program gives the page plain text whatever form the program offered
// it in: text as terminals offer it, as editors do, and markup alone.
struct Offered {
  const char* name;
  const char* target;
  const char* text;
  const char* plain;  // what the page's paste event and field get
};

void PrintTo(const Offered& offered, std::ostream* out) {
  *out << offered.name;
}

class PasteE2E : public AppWindowE2E, public ::testing::WithParamInterface<Offered> {};

TEST_P(PasteE2E, APasteGivesThePagePlainText) {
  start_typed("http://localhost:3000/editor");
  offer_clipboard_text(GetParam().text, GetParam().target);
  ASSERT_TRUE(send_keys(*window, "ctrl+a ctrl+v"));
  auto paste = wait_report("paste", 0, 10s);
  ASSERT_TRUE(paste) << seen();
  const auto types = (*paste)["types"];
  EXPECT_NE(std::find(types.begin(), types.end(), "text/plain"), types.end()) << paste->dump();
  EXPECT_EQ((*paste)["text"], GetParam().plain) << paste->dump();
  EXPECT_TRUE(eventually([&] { return reports("typed").back() == GetParam().plain; }, 10s))
      << reports("typed").back();
}

INSTANTIATE_TEST_SUITE_P(
    Offers, PasteE2E,
    ::testing::Values(Offered{"Utf8String", "UTF8_STRING", "from a terminal", "from a terminal"},
                      Offered{"TextPlain", "text/plain", "from an editor", "from an editor"},
                      Offered{"HtmlOnly", "text/html", "<p>HTML <b>pasted</b></p>", "HTML pasted"}),
    [](const auto& offered) { return std::string(offered.param.name); });

// What another program serves on the clipboard now, one target a line.
std::string clipboard_targets() {
  return command_output("xclip -selection clipboard -o -t TARGETS 2>/dev/null").value_or("");
}

// Taking over a clipboard makes the program it came from let go of it, so the shell does so
// only while it is the active program: what programs copy between themselves while it is in
// the background stays theirs, and pastes once the user comes back to the shell.
TEST_F(AppWindowE2E, AnotherProgramsCopyStaysItsOwnWhileTheShellIsInTheBackground) {
  start_typed("http://localhost:3000/editor");
  const DragSource other = drag_source("text", "unused");
  ASSERT_FALSE(other.window.empty());
  ASSERT_TRUE(activate_window(other.window));
  ASSERT_TRUE(eventually([&] { return front_window() == other.window; }, 10s));
  offer_clipboard_text("copied elsewhere");
  std::this_thread::sleep_for(1s);  // a takeover would be done by now
  EXPECT_EQ(clipboard_targets().find("text/plain"), std::string::npos) << clipboard_targets();

  ASSERT_TRUE(activate_window(*window));
  EXPECT_TRUE(eventually([] { return clipboard_targets().find("text/plain") != std::string::npos; }, 10s))
      << clipboard_targets();
  ASSERT_TRUE(send_keys(*window, "ctrl+a ctrl+v"));
  EXPECT_TRUE(eventually([&] { return reports("typed").back() == "copied elsewhere"; }, 10s))
      << reports("typed").back();
}

TEST_F(AppWindowE2E, TheAppReadsAnotherProgramsClipboardTextAfterAClick) {
  start_typed("http://localhost:3000/editor");
  offer_clipboard_text("from another program");
  ASSERT_TRUE(click_button());
  auto read = next("clipboard", 0);
  ASSERT_TRUE(read) << seen();
  EXPECT_EQ(*read, (json{{"text", "from another program"}}));

  // And Ctrl+V pastes it into the field.
  const std::size_t from = server.requests().size();
  ASSERT_TRUE(send_keys(*window, "ctrl+a ctrl+v"));
  auto pasted = next("typed", from);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(*pasted, "from another program");
}

TEST_F(AppWindowE2E, APageGrantedNothingCannotReadTheClipboard) {
  // 127.0.0.1 is not the development origin: an ordinary web page.
  start_typed("http://127.0.0.1:3000/editor");
  offer_clipboard_text("secret");
  ASSERT_TRUE(click_button());
  auto read = next("clipboard", 0);
  ASSERT_TRUE(read) << seen();
  EXPECT_EQ(*read, (json{{"error", "NotAllowedError"}}));
}

// A frame of another origin in the app's page, as an embed or an advertisement would be: a
// click in it reads the clipboard, and a second after it loads it prints. It reports to the
// page's server.
constexpr char FRAME_PAGE[] =
    R"html(<!doctype html><body style="margin: 0; height: 100vh; background: #cc3333">
<script>
const report = (kind, data) => { new Image().src = 'http://localhost:3000/report?kind=' + kind + '&data=' +
                                  encodeURIComponent(JSON.stringify(data ?? null)); };
addEventListener('click', () => navigator.clipboard.readText().then((text) => report('frame-clipboard', {text}),
                                                                    (e) => report('frame-clipboard', {error: e.name})));
setTimeout(() => { print(); report('frame-printed'); }, 1000);
report('frame-ready');
</script>)html";

TEST_F(AppWindowE2E, AFrameOfAnotherOriginReadsNoClipboardAndPrintsNothing) {
  HttpRecorder other(8001, FRAME_PAGE);
  start_typed("http://localhost:3000/editor?frame");
  ASSERT_TRUE(next("frame-ready", 0)) << seen();
  offer_clipboard_text("secret");
  ASSERT_TRUE(command_output("xdotool mousemove --window " + *window + " 900 620 click 1"));
  auto read = next("frame-clipboard", 0);
  ASSERT_TRUE(read) << seen();
  EXPECT_EQ(*read, (json{{"error", "NotAllowedError"}}));
  ASSERT_TRUE(next("frame-printed", 0)) << seen();
  EXPECT_FALSE(wait_for_window_titled("Print", 1s)) << "the frame's print() opened the print dialog";

  // The page itself still reads it after a click.
  ASSERT_TRUE(click_button());
  auto own = next("clipboard", 0);
  ASSERT_TRUE(own) << seen();
  EXPECT_EQ(*own, (json{{"text", "secret"}}));
}

TEST_F(AppWindowE2E, ThePagePrintsOnceForEachThingTheUserDid) {
  start_shown("http://localhost:3000/editor?print", "ready");
  ASSERT_TRUE(window);
  EXPECT_FALSE(wait_for_window_titled("Print", 2s)) << "print() as the page loads opened the dialog";

  ASSERT_TRUE(click_button());
  auto dialog = wait_for_window_titled("Print", 15s);
  ASSERT_TRUE(dialog) << "print() after a click opened no dialog";
  ASSERT_TRUE(send_keys(*dialog, "Escape"));
  ASSERT_TRUE(next("printed-again", 0)) << seen();
  EXPECT_FALSE(wait_for_window_titled("Print", 1s)) << "the page brought the dialog back with no click";
}

// A desktop's logout sends SIGTERM and waits: a dialog's own loop must not keep the shell.
TEST_F(AppWindowE2E, ASignalEndsTheShellWhileThePrintDialogIsOpen) {
  start_typed("http://localhost:3000/editor");
  ASSERT_TRUE(send_keys(*window, "ctrl+p"));
  ASSERT_TRUE(wait_for_window_titled("Print", 15s)) << "Ctrl+P opened no print dialog";
  ASSERT_TRUE(shell->send_signal(SIGTERM));
  EXPECT_EQ(shell->wait_exit(10s), 0) << "the shell went on while its print dialog was open";
}

TEST_F(AppWindowE2E, DeveloperToolsOnlyInADevelopmentRunAndNeverTheToolkitsInspector) {
  // A development run: F12 opens the web inspector, docked under the page, which gets smaller.
  start_typed("http://localhost:3000/editor");
  ASSERT_TRUE(send_keys(*window, "F12"));
  auto docked = next("size", 0);
  ASSERT_TRUE(docked) << "F12 opened no web inspector";
  EXPECT_LT((*docked)["height"].get<int>(), 820);
  shell.reset();

  // Any other run: none of the keys opens an inspector, the toolkit's included.
  start_typed("http://127.0.0.1:3000/editor");
  const std::size_t from = server.requests().size();
  ASSERT_TRUE(send_keys(*window, "F12 ctrl+shift+i ctrl+shift+d"));
  std::this_thread::sleep_for(3s);  // the toolkit asks first, in a window with no title
  EXPECT_EQ(command_output("xdotool search --onlyvisible --class com.velq.desktop | wc -l"), "1\n")
      << "a window other than the app's own is shown";
  EXPECT_FALSE(wait_report("size", from, 0s)) << "an inspector took room from the page";
}

TEST_F(AppWindowE2E, CtrlPPrintsToAFileInTheDocumentsFolder) {
  std::filesystem::create_directories(home + "/config");
  std::filesystem::create_directories(home + "/Papers");
  std::ofstream(home + "/config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  start_typed("http://localhost:3000/editor");
  ASSERT_TRUE(send_keys(*window, "ctrl+p"));
  auto dialog = wait_for_window_titled("Print", 15s);
  ASSERT_TRUE(dialog) << "Ctrl+P opened no print dialog";
  // Print to File, the one printer of the test display, where the dialog shows the file.
  (void)command_output("xdotool mousemove --window " + *dialog + " 85 95 click 1");
  EXPECT_TRUE(eventually(
      [&] {
        for (const auto& [role, name] : accessible_nodes())
          if (name == "~/Papers/app window.pdf") return true;
        return false;
      },
      10s))
      << "the file proposed is not the page's title in the documents folder";
  ASSERT_TRUE(send_keys(*dialog, "Escape"));
  EXPECT_TRUE(eventually([] { return !wait_for_window_titled("Print", 0s); }, 5s));
}

TEST_F(AppWindowE2E, APagesNewContextMenuReplacesTheOpenOne) {
  start_typed("http://localhost:3000/editor?popups");
  ASSERT_TRUE(click_button());
  ASSERT_TRUE(next("popped", 0)) << seen();
  auto page_items = [&] {
    const std::vector<std::string> items = menu_items();
    return static_cast<std::size_t>(std::count(items.begin(), items.end(), "Page item"));
  };
  EXPECT_EQ(page_items(), 1u) << "menus pile up";
  ASSERT_TRUE(send_keys(*window, "Escape"));
  EXPECT_TRUE(eventually([&] { return page_items() == 0; }, 5s)) << "a menu is left after one Escape";
  // The menu pointing far outside the window was shown at its edge, without the toolkit's
  // complaints.
  const std::string said = shell->stderr_text();
  EXPECT_EQ(said.find("CRITICAL"), std::string::npos) << said;
  EXPECT_EQ(said.find("Invalid rectangle"), std::string::npos) << said;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool has(const std::vector<std::string>& items, const std::string& name) {
  return std::find(items.begin(), items.end(), name) != items.end();
}

std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += "\"" + item + "\" ";
  return out;
}

TEST_F(AppWindowE2E, TheContextMenuFitsAnAppAndSpellingIsCheckedWithSuggestions) {
  const std::string opened = record_opening({"x-scheme-handler/https"});
  start_shown("http://localhost:3000/editor", "ready", {{"LANGUAGE", "en_US"}});
  ASSERT_TRUE(window);
  ASSERT_TRUE(send_keys(*window, "w r o n g g space s p e l i n g"));
  ASSERT_TRUE(eventually(
      [&] { return !reports("typed").empty() && reports("typed").back() == "wrongg speling"; }, 10s));

  // A misspelt word in the field: suggestions and the editing items, nothing of a browser.
  auto field = context_menu_at(315, 131);
  EXPECT_TRUE(has(field, "wrong")) << listed(field);
  // Inspect Element: this is a development run.
  for (const char* item : {"Cut", "Copy", "Paste", "Delete", "Select All", "Inspect Element"})
    EXPECT_TRUE(has(field, item)) << item << ": " << listed(field);
  for (const char* item : {"Insert Unicode Control Character", "Back", "Reload"})
    EXPECT_FALSE(has(field, item)) << item << ": " << listed(field);
  close_context_menu();

  // The page itself offers no navigation: only the developer's item.
  EXPECT_EQ(context_menu_at(900, 650), std::vector<std::string>{"Inspect Element"});
  close_context_menu();

  // A link to another site: its address can be copied, not opened, downloaded or put in a window.
  auto other = context_menu_at(720, 420);
  EXPECT_TRUE(has(other, "Copy Link Location")) << listed(other);
  for (const char* item : {"Open Link", "Open Link in New Window", "Download Linked File"})
    EXPECT_FALSE(has(other, item)) << item << ": " << listed(other);
  close_context_menu();

  // A link to the product opens in the desktop's browser, as a Ctrl-click does.
  auto product = context_menu_at(720, 320);
  ASSERT_TRUE(has(product, "Open Link")) << listed(product);
  ASSERT_TRUE(send_keys(*window, "Return"));  // the first item has the focus
  EXPECT_TRUE(eventually(
      [&] { return read_file(opened).find("https://app.orvantis.com/help") != std::string::npos; }, 10s))
      << "opened: " << read_file(opened);
  EXPECT_EQ(count("ready"), 1u) << "the window left the app";
}

// A drag from another program's window onto the page, where it has no drop handler: what a
// file manager offers (a file list), and a link offered only as text/uri-list, held still over
// the page before it is let go.
struct Dropped {
  const char* name;
  const char* kind;     // drag_source.py's
  const char* address;  // "~" stands for the home folder
};

void PrintTo(const Dropped& dropped, std::ostream* out) {
  *out << dropped.name;
}

class DropE2E : public AppWindowE2E, public ::testing::WithParamInterface<Dropped> {};

TEST_P(DropE2E, ADropNeverReplacesTheApp) {
  start_typed("http://localhost:3000/editor");
  std::string address = GetParam().address;
  if (address.starts_with("file://~")) {
    const std::string file = home + "/dragme.txt";
    std::ofstream(file) << "dropped";
    address = "file://" + file;
  }
  auto [source, from] = drag_source(GetParam().kind, address);
  ASSERT_FALSE(from.empty()) << "the drag source did not show";
  ASSERT_TRUE(drag_to(from, 900, 650, 2500ms));
  std::this_thread::sleep_for(2s);  // a load of the dropped address would have started by now

  // The app is still there, as it was: its field has the text and takes more.
  const std::size_t before = server.requests().size();
  ASSERT_TRUE(send_keys(*window, "d"));
  auto typed = next("typed", before);
  ASSERT_TRUE(typed) << "the page is gone";
  EXPECT_EQ(*typed, "abcd");
  EXPECT_EQ(count("ready"), 1u) << "another page replaced the app";
  EXPECT_FALSE(requested("/elsewhere"));
}

INSTANTIATE_TEST_SUITE_P(Sources, DropE2E,
                         ::testing::Values(Dropped{"FileList", "files", "file://~"},
                                           Dropped{"UriList", "uris", "http://127.0.0.1:3000/elsewhere"}),
                         [](const auto& dropped) { return std::string(dropped.param.name); });

// A file from a file manager reaches the page's drop event as a File, with the drag's events
// before it, where it was dropped; the window that took it is ready for keys. Dropped on a file
// field, it fills the field; text dropped on the text field goes in where it was dropped.
TEST_F(AppWindowE2E, ADroppedFileReachesThePageAsAFile) {
  start_typed("http://localhost:3000/editor?drops");
  const std::string file = home + "/notes.txt";
  std::ofstream(file) << "dropped words";
  const std::int64_t modified = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::filesystem::last_write_time(file).time_since_epoch() -
                                    (std::filesystem::file_time_type::clock::now().time_since_epoch() -
                                     std::chrono::system_clock::now().time_since_epoch()))
                                    .count();
  {
    auto [source, from] = drag_source("files", "file://" + file);
    ASSERT_FALSE(from.empty()) << "the drag source did not show";
    ASSERT_TRUE(drag_to(from, 150, 520));
    auto dropped = wait_report("dropped", 0, 10s);
    ASSERT_TRUE(dropped) << "the page got no drop";
    ASSERT_EQ((*dropped)["files"].size(), 1u) << dropped->dump();
    const auto& got = (*dropped)["files"][0];
    EXPECT_EQ(got["name"], "notes.txt");
    EXPECT_EQ(got["size"], 13);
    EXPECT_EQ(got["type"], "text/plain");
    EXPECT_EQ(got["text"], "dropped words");
    EXPECT_NEAR(got["modified"].get<double>(), static_cast<double>(modified), 2000.0);
    EXPECT_NEAR((*dropped)["x"].get<double>(), 155, 8) << "not where it was dropped";
    EXPECT_NEAR((*dropped)["y"].get<double>(), 525, 8);
    ASSERT_TRUE(wait_report("dragenter", 0, 1s));
    EXPECT_EQ(reports("dragenter")[0]["types"], nlohmann::json::array({"Files"}))
        << reports("dragenter")[0].dump();
    EXPECT_GE(count("dragover"), 1u);
    // Ready for keys: they go to the page's text field.
    const std::size_t before = server.requests().size();
    EXPECT_TRUE(eventually(
        [&] { return command_output("xdotool getactivewindow").value_or("") == *window + "\n"; }, 5s))
        << "the window that took the drop is not the active one";
    ASSERT_TRUE(command_output("xdotool key d"));
    EXPECT_EQ(next("typed", before).value_or(""), "abcd");

    ASSERT_TRUE(drag_to(from, 150, 700));
    auto picked = wait_report("picked", 0, 10s);
    ASSERT_TRUE(picked) << "the file field got nothing";
    EXPECT_EQ(*picked, nlohmann::json::array({"notes.txt"}));
  }
  auto [source, from] = drag_source("text", " dragged");
  ASSERT_FALSE(from.empty()) << "the drag source did not show";
  ASSERT_TRUE(drag_to(from, 590, 160));
  EXPECT_TRUE(eventually([&] { return reports("typed").back() == "abcd dragged"; }, 10s))
      << reports("typed").back();
  EXPECT_FALSE(requested("/elsewhere"));
  EXPECT_EQ(count("ready"), 1u);
}

}  // namespace
}  // namespace orvantis::testing
