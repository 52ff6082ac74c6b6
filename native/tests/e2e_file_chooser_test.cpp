// The file-open dialog from a real page, answered from the keyboard the way a user would:
// the toolkit's file chooser on the test display, its location typed in, or Escape.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/http_recorder.hpp"
#include "support/shell_process.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using orvantis::testing::eventually;
using orvantis::testing::HttpRecorder;
using orvantis::testing::query_value;
using orvantis::testing::RecordedRequest;
using orvantis::testing::report_data;
using orvantis::testing::ShellProcess;

// Asks for a file twice; each answer is reported.
constexpr const char* TEST_PAGE = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>chooser</title></head><body>
<script>
function report(kind, data) {
  fetch('/report?kind=' + kind + '&data=' + encodeURIComponent(JSON.stringify(data)), {cache: 'no-store'});
}
async function answer(promise) {
  try { return {ok: true, value: await promise}; } catch (e) { return {ok: false, error: String(e)}; }
}
addEventListener('load', async () => {
  for (const round of ['typed', 'escaped'])
    report(round, await answer(window.webshell.dialog.open({title: 'Pick a report'})));
});
</script></body></html>
)html";

// A command's standard output, with a bound on its time.
std::optional<std::string> run(const std::string& command) {
  FILE* pipe = ::popen(("timeout 15 " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) out += buffer.data();
  return ::pclose(pipe) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

std::optional<std::string> chooser_window() {
  std::optional<std::string> window;
  eventually(
      [&] {
        auto out = run("xdotool search --onlyvisible --name '^Pick a report$'");
        if (out && !out->empty()) window = out->substr(0, out->find('\n'));
        return window.has_value();
      },
      15s);
  return window;
}

TEST(FileChooserE2E, ThePageGetsExactlyThePathTypedInAndNullWhenTheUserEscapes) {
  char dir_template[] = "/tmp/velq-chooser-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(dir_template);
  const std::string file = (dir / "quarterly report.txt").string();
  std::ofstream(file) << "numbers\n";
  HttpRecorder server{3000, TEST_PAGE};
  ShellProcess shell(
      std::map<std::string, std::string>{{"VELQ_DESKTOP_URL", "http://localhost:3000/chooser"}});
  auto report = [&](const std::string& wanted) -> std::optional<json> {
    auto r = server.wait_for(
        [&](const RecordedRequest& req) {
          return req.target.starts_with("/report") && query_value(req.target, "kind") == wanted;
        },
        30s);
    if (!r) return std::nullopt;
    return report_data(*r);
  };

  auto chooser = chooser_window();
  ASSERT_TRUE(chooser) << "no file chooser came up; the program said:\n" << shell.stderr_text();
  std::this_thread::sleep_for(1500ms);  // drawn, and its folder listed
  std::filesystem::create_directories(VELQ_SCREENSHOT_DIR);
  EXPECT_TRUE(run(std::string("import -window root ") + VELQ_SCREENSHOT_DIR + "/file-chooser.png"));
  ASSERT_TRUE(run("xdotool windowfocus --sync " + *chooser + " key --clearmodifiers ctrl+l"));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(run("xdotool type --delay 15 '" + file + "'"));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(run("xdotool key --clearmodifiers Return"));
  auto typed = report("typed");
  ASSERT_TRUE(typed);
  EXPECT_EQ(*typed, (json{{"ok", true}, {"value", file}}));

  chooser = chooser_window();
  ASSERT_TRUE(chooser) << "the second file chooser never came up";
  ASSERT_TRUE(run("xdotool windowfocus --sync " + *chooser + " key --clearmodifiers Escape"));
  auto escaped = report("escaped");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(*escaped, (json{{"ok", true}, {"value", nullptr}}));
  std::filesystem::remove_all(dir);
}

}  // namespace
