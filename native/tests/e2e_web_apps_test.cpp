// Real web apps from npm in the shell: each is served by the tests' server, comes up in the
// window with every file it asks for there, and takes what a person does in it. The tests of
// dropped pictures and pasted text build on these pages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/command_output.hpp"
#include "support/eventually.hpp"
#include "support/page_test.hpp"
#include "support/picture.hpp"
#include "support/web_apps.hpp"

namespace orvantis::testing {
namespace {

struct WebApp {
  const char* name;
  const TestPage* page;
  const char* ready;       // the report the page sends once the app is up
  const char* ready_data;  // its data, as JSON
  const char* act;         // xdotool commands after the window got the focus; {window} is its id
  const char* kind;        // the report that follows
  const char* after;       // its data at last, as JSON
};

// Drawing: "2" picks the rectangle, and a drag in the middle of the canvas draws one. Editor:
// typing goes into the text, which has the focus from the start.
const WebApp APPS[] = {
    {.name = "Drawing",
     .page = &DRAWING_PAGE,
     .ready = "drawing-ready",
     .ready_data = R"({"width": 1200, "height": 820})",
     .act = "key 2 mousemove --window {window} 500 300 mousedown 1 sleep 0.2 "
            "mousemove --window {window} 600 380 sleep 0.2 mousemove --window {window} 700 450 mouseup 1",
     .kind = "elements",
     .after = R"({"count": 1, "types": ["rectangle"], "files": 0})"},
    {.name = "Editor",
     .page = &EDITOR_PAGE,
     .ready = "editor-ready",
     .ready_data = R"({"focused": true})",
     .act = "key a b c",
     .kind = "editor-text",
     .after = R"("abc")"},
};

void PrintTo(const WebApp& app, std::ostream* out) {
  *out << app.name;
}

class WebAppE2E : public PageTest, public ::testing::WithParamInterface<WebApp> {
 protected:
  WebAppE2E() : PageTest(document_of(*GetParam().page)) {}
};

TEST_P(WebAppE2E, ComesUpWithAllItsFilesAndTakesInput) {
  const WebApp& app = GetParam();
  ASSERT_TRUE(std::filesystem::is_directory(VELQ_WEB_APPS_DIR))
      << VELQ_WEB_APPS_DIR << " is missing: scripts/install-deps.sh installs the web apps";
  start_shown("http://localhost:3000/", app.ready);
  ASSERT_TRUE(window);
  EXPECT_EQ(*loaded, json::parse(app.ready_data));

  std::string act = app.act;
  for (std::size_t at; (at = act.find("{window}")) != std::string::npos;) act.replace(at, 8, *window);
  ASSERT_TRUE(command_output("xdotool windowfocus --sync " + *window + " " + act));
  const json after = json::parse(app.after);
  EXPECT_TRUE(
      eventually([&] { return !reports(app.kind).empty() && reports(app.kind).back() == after; }, 20s))
      << "the last \"" << app.kind << "\" report was "
      << (reports(app.kind).empty() ? std::string("none") : reports(app.kind).back().dump()) << "; "
      << seen();

  // A wrong path in a page or a file left out of the install shows here, not as an app that
  // half works.
  const std::string npm_prefix = "/npm/";
  for (const RecordedRequest& r : server.requests()) {
    if (!r.target.starts_with(npm_prefix)) continue;
    const std::string path = r.target.substr(0, r.target.find_first_of("?#")).substr(npm_prefix.size());
    EXPECT_TRUE(web_app_file(path)) << "the app asked for " << r.target << ", which is not there";
  }
}

INSTANTIATE_TEST_SUITE_P(Apps, WebAppE2E, ::testing::ValuesIn(APPS),
                         [](const ::testing::TestParamInfo<WebApp>& app) {
                           return std::string(app.param.name);
                         });

// A picture dragged from a file manager onto the drawing goes in as an image element, as in a
// browser.
class DrawingE2E : public PageTestOf<DRAWING_PAGE> {};

TEST_F(DrawingE2E, ADroppedPictureIsInserted) {
  start_shown("http://localhost:3000/", "drawing-ready");
  ASSERT_TRUE(window);
  const std::string picture = home + "/sketch.png";
  ASSERT_TRUE(command_output("convert -size 64x48 xc:'#cc3333' " + picture));
  const DragSource source = drag_source("files", "file://" + picture);
  ASSERT_FALSE(source.window.empty()) << "the drag source did not show";
  ASSERT_TRUE(drag_between(source.window, *window, 600, 400, std::chrono::milliseconds(300)));
  const json inserted = json::parse(R"({"count": 1, "types": ["image"], "files": 1})");
  EXPECT_TRUE(
      eventually([&] { return !reports("elements").empty() && reports("elements").back() == inserted; }, 20s))
      << (reports("elements").empty() ? std::string("no elements") : reports("elements").back().dump())
      << "; " << seen();
  (void)window_screenshot(*window, "drawing-drop.png");
}

// Text another program put on the clipboard, offered the way terminals and xclip offer it,
// pastes into the code editor.
class EditorE2E : public PageTestOf<EDITOR_PAGE> {};

TEST_F(EditorE2E, PastesTextFromAnotherProgram) {
  start_shown("http://localhost:3000/", "editor-ready");
  ASSERT_TRUE(window);
  ASSERT_TRUE(
      command_output("printf %s 'pasted from xclip' | xclip -selection clipboard -t UTF8_STRING"
                     " >/dev/null 2>&1"));
  ASSERT_TRUE(command_output("xdotool windowfocus --sync " + *window + " key ctrl+v"));
  EXPECT_TRUE(eventually(
      [&] { return !reports("editor-text").empty() && reports("editor-text").back() == "pasted from xclip"; },
      10s))
      << (reports("editor-text").empty() ? std::string("nothing") : reports("editor-text").back().dump())
      << "; " << seen();
}

}  // namespace
}  // namespace orvantis::testing
