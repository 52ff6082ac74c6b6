// The file-open dialog from a real page, answered from the keyboard the way a user would:
// the toolkit's file chooser on the test display, its location typed in, or Escape.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "support/command_output.hpp"
#include "support/page_test.hpp"
#include "support/picture.hpp"
#include "webshell/testing/temp_folder.hpp"

namespace orvantis::testing {
namespace {

// Asks for a file twice; each answer is reported.
constexpr TestPage TEST_PAGE{.title = "chooser", .body = R"html(
<script>
async function answer(promise) {
  try { return {ok: true, value: await promise}; } catch (e) { return {ok: false, error: String(e)}; }
}
addEventListener('load', async () => {
  for (const round of ['typed', 'escaped'])
    report(round, await answer(window.webshell.dialog.open({title: 'Pick a report'})));
});
</script>
)html"};

// Polls xdotool until a visible window bears exactly the title the page gives its dialog; ^ and $
// keep out longer titles that contain it. xdotool prints one window id per line and the first is
// taken: "123\n456" gives "123". With no match in 15 seconds the result is empty, so callers check
// it before building a command from it.
std::optional<std::string> chooser_window() {
  std::optional<std::string> window;
  eventually(
      [&] {
        auto out = command_output("xdotool search --onlyvisible --name '^Pick a report$'", 15s);
        if (out && !out->empty()) window = out->substr(0, out->find('\n'));
        return window.has_value();
      },
      15s);
  return window;
}

using FileChooserE2E = PageTestOf<TEST_PAGE>;

TEST_F(FileChooserE2E, ThePageGetsExactlyThePathTypedInAndNullWhenTheUserEscapes) {
  const std::filesystem::path dir = webshell::testing::make_temp_folder("velq-chooser");
  // The space in the name shows whether the path comes back whole, neither cut nor escaped.
  const std::string file = (dir / "quarterly report.txt").string();
  std::ofstream(file) << "numbers\n";
  start("http://localhost:3000/chooser");

  auto chooser = chooser_window();
  ASSERT_TRUE(chooser) << "no file chooser came up; the program said:\n" << shell->stderr_text();
  std::this_thread::sleep_for(1500ms);  // drawn, and its folder listed
  EXPECT_TRUE(screenshot("file-chooser.png"));
  // Keys go to the window with the focus, and --sync waits until the chooser has it. Ctrl+L then
  // opens the field for typing a location.
  ASSERT_TRUE(command_output("xdotool windowfocus --sync " + *chooser + " key --clearmodifiers ctrl+l", 15s));
  std::this_thread::sleep_for(300ms);
  // The quotes keep the path one argument despite its space; a single quote inside the path would
  // end them early.
  ASSERT_TRUE(command_output("xdotool type --delay 15 '" + file + "'", 15s));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(command_output("xdotool key --clearmodifiers Return", 15s));
  auto typed = wait_report("typed");
  ASSERT_TRUE(typed);
  EXPECT_EQ(*typed, (json{{"ok", true}, {"value", file}}));

  // The page asks again only once its first call has been answered.
  chooser = chooser_window();
  ASSERT_TRUE(chooser) << "the second file chooser never came up";
  ASSERT_TRUE(command_output("xdotool windowfocus --sync " + *chooser + " key --clearmodifiers Escape", 15s));
  auto escaped = wait_report("escaped");
  ASSERT_TRUE(escaped);
  // Escape is an answer, not a failure: the promise resolves, so "ok" stays true and the value is
  // null.
  EXPECT_EQ(*escaped, (json{{"ok", true}, {"value", nullptr}}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvantis::testing
