// Downloads in the real engine: only the permitted top page's are saved, in the user's
// download folder under a name that replaces nothing, and each one saved is announced.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/bus_service.hpp"
#include "support/page_test.hpp"

namespace orvantis::testing {
namespace {

namespace fs = std::filesystem;

// ?save=<names> has the top page go to /attachment/<name> for each (comma-separated);
// ?frame=<address> puts that address in a frame; ?click=<address> follows a plain link to it.
// Either way it reports "done" afterwards. ?stall=<name> goes to /stalled/<name>, a download
// that never completes (the test's server answers nothing else meanwhile).
constexpr TestPage TEST_PAGE{.title = "download test", .body = R"html(
<script>
const later = (ms) => new Promise((done) => setTimeout(done, ms));
const query = new URLSearchParams(location.search);
addEventListener('load', async () => {
  if (query.get('stall')) return location = '/stalled/' + query.get('stall');
  // One at a time: a second navigation would cancel a first whose answer is still on its way.
  for (const name of (query.get('save') ?? '').split(',').filter(Boolean)) {
    location = '/attachment/' + name;
    await later(3000);
  }
  if (query.get('click')) {
    const link = Object.assign(document.createElement('a'), {href: query.get('click'), textContent: 'get it'});
    document.body.append(link);
    link.click();
  }
  if (query.get('frame')) {
    const frame = document.createElement('iframe');
    frame.src = query.get('frame');
    document.body.append(frame);
    await later(2000);
  }
  report('done');
});
</script>
)html"};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DownloadE2E : public PageTestOf<TEST_PAGE> {
 protected:
  void SetUp() override {
    // The download folder comes from the user's folder settings, as on a desktop.
    fs::create_directories(home + "/config");
    std::ofstream(home + "/config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Saved\"\n";
    fs::create_directories(saved);
    std::ofstream(saved / "report.txt") << "the user's own report\n";
    // Files named as the engine's working files for a download of notes.txt.
    std::ofstream(saved / "notes.txt.wkdownload") << "the user's own notes\n";
    std::ofstream(saved / "notes.txt.wkdownload~") << "the user's older notes\n";
    // A default handler for folders that writes down what it was asked to open.
    opened = record_opening({"inode/directory"});
  }

  // Starts the shell on `url` and waits until its page has done what it was asked to.
  void run_page(const std::string& url) {
    const std::size_t from = server.requests().size();
    start(url);
    ASSERT_TRUE(wait_report("done", from)) << shell->stderr_text();
    std::this_thread::sleep_for(1s);  // a download let through would have been written by now
  }

  // Every file under the home folder that the test did not make itself, outside the
  // engine's own data and cache.
  std::vector<std::string> new_files() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
      const std::string relative = fs::relative(entry.path(), home).string();
      if (!entry.is_regular_file() || relative.starts_with("data/") || relative.starts_with("cache/") ||
          relative.starts_with("config/") || relative.starts_with("runtime/") ||
          relative == "Saved/report.txt" || relative.starts_with("Saved/notes.txt.wkdownload") ||
          relative == "stderr.txt")
        continue;
      out.push_back(relative);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path saved = fs::path(home) / "Saved";
  fs::path opened;
};

TEST_F(DownloadE2E, ThePermittedPageSavesUnderNewNamesAndIsToldOfIt) {
  BusService notifications("notification_service.py");
  ASSERT_TRUE(notifications.ready()) << "the notification service did not come up";
  run_page("http://localhost:3000/?save=report.txt,.bash_profile,notes.txt");
  ASSERT_TRUE(eventually([&] { return fs::exists(saved / "report (1).txt"); }, 10s)) << shell->stderr_text();

  EXPECT_EQ(read_file(saved / "report.txt"), "the user's own report\n");
  EXPECT_TRUE(eventually([&] { return read_file(saved / "notes.txt") == attachment_body("notes.txt"); }, 5s));
  EXPECT_EQ(read_file(saved / "notes.txt.wkdownload"), "the user's own notes\n");
  EXPECT_EQ(read_file(saved / "notes.txt.wkdownload~"), "the user's older notes\n");
  EXPECT_TRUE(
      eventually([&] { return read_file(saved / "report (1).txt") == attachment_body("report.txt"); }, 5s));
  // A name that would hide the file keeps it in sight (the engine itself may already have
  // dropped the dot from the name it suggests).
  std::string dotted;
  EXPECT_TRUE(eventually(
      [&] {
        for (const auto& entry : fs::directory_iterator(saved))
          if (read_file(entry.path()) == attachment_body(".bash_profile")) dotted = entry.path().filename();
        return !dotted.empty();
      },
      5s))
      << shell->stderr_text();
  EXPECT_TRUE(dotted == "_bash_profile" || dotted == "bash_profile") << dotted;

  // Each saved file is announced by name; the stand-in service clicks every notification
  // at once, and the click opens the download folder.
  ASSERT_TRUE(eventually(
      [&] {
        std::set<std::string> bodies;
        for (const auto& line : notifications.log())
          if (line.contains("notify")) bodies.insert(line["notify"]["body"].get<std::string>());
        return bodies == std::set<std::string>{"report (1).txt", dotted, "notes.txt"};
      },
      10s));
  ASSERT_TRUE(eventually([&] { return !read_file(opened).empty(); }, 10s));
  // The handler gets the folder as a path or as a file: address, as its desktop entry asks.
  const std::string folder = read_file(opened).substr(0, read_file(opened).find('\n'));
  EXPECT_TRUE(folder == saved.string() || folder == "file://" + saved.string()) << folder;
  EXPECT_EQ(new_files(), (std::vector<std::string>{"Saved/" + dotted, "Saved/notes.txt",
                                                   "Saved/report (1).txt", "opened.txt"}))
      << "nothing else was written";
  for (const auto& entry : fs::directory_iterator(saved))
    EXPECT_FALSE(entry.is_directory()) << entry.path() << " was left behind";
}

TEST_F(DownloadE2E, OtherPagesAndFramesSaveNothing) {
  struct Case {
    std::string start;
    std::string attachment;  // the request that shows the download was tried
  };
  for (const Case& c : {
           // A frame of another origin inside the permitted page.
           Case{"http://localhost:3000/?frame=http://127.0.0.1:3000/attachment/evil.txt",
                "/attachment/evil.txt"},
           // A frame of another origin that follows a plain link to the permitted origin's file.
           Case{"http://localhost:3000/?frame=http://127.0.0.1:3000/%3Fclick%3Dhttp://localhost:3000/"
                "attachment/"
                "framed.txt",
                "/attachment/framed.txt"},
           // A top page the shell grants nothing.
           Case{"http://127.0.0.1:3000/?save=other.txt", "/attachment/other.txt"},
       }) {
    SCOPED_TRACE(c.start);
    run_page(c.start);
    shell.reset();
    EXPECT_TRUE(requested(c.attachment));
    EXPECT_EQ(new_files(), std::vector<std::string>{});
    EXPECT_EQ(read_file(saved / "report.txt"), "the user's own report\n");
  }
}

TEST_F(DownloadE2E, QuittingDuringADownloadLeavesNothingNorDoesAnEarlierRunThatWasKilled) {
  // What a run killed during a download leaves: the engine's placeholder and working file.
  const fs::path killed = saved / ".download-Ab12Cd";
  fs::create_directories(killed);
  std::ofstream(killed / "old.txt");
  std::ofstream(killed / "old.txt.wkdownload") << "half of it";
  fs::permissions(killed, fs::perms::owner_all, fs::perm_options::replace);

  start("http://localhost:3000/?stall=report.txt");
  // What arrived so far is on disk, in the shell's own folder.
  auto coming_in = [&] {
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(saved, none)) {
      const std::uintmax_t size = fs::file_size(entry.path() / "report.txt.wkdownload", none);
      if (!none && size > 0) return true;
    }
    return false;
  };
  ASSERT_TRUE(eventually(coming_in, 30s)) << shell->stderr_text();
  EXPECT_FALSE(fs::exists(killed)) << "what the killed run left is still there";
  auto shown = wait_for_visible_window(10s);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(send_keys(*shown, "ctrl+q"));
  ASSERT_EQ(shell->wait_exit(15s), 0) << shell->stderr_text();
  EXPECT_EQ(new_files(), std::vector<std::string>{});
  for (const auto& entry : fs::directory_iterator(saved))
    EXPECT_FALSE(entry.is_directory()) << entry.path() << " was left behind";
}

}  // namespace
}  // namespace orvantis::testing
