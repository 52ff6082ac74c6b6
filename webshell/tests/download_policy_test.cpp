// Which downloads are taken, the names they are saved under, and the exclusive create that
// never replaces a file already there.
#include "platform/download_policy.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace download = webshell::detail::download;
using webshell::Glob;
using webshell::GrantContext;

webshell::Url url(const char* address) {
  return *webshell::Url::parse(address);
}

TEST(DownloadPermitted, BothTheAddressesMakerAndTheTopPageMustBeGranted) {
  webshell::PermissionTable table;
  table["plugin:os|platform"] = {{GrantContext::local(), {Glob::label("main")}, {}, {}},
                                 {GrantContext::remote("https://app.example"), {Glob::label("main")}, {}, {}}};
  struct Case {
    const char* address;
    const char* top;
    bool permitted;
  };
  for (const Case& c : {
           Case{"https://app.example/files/report.txt", "https://app.example/dashboard", true},
           Case{"blob:https://app.example/0b7e-4f1c", "https://app.example/dashboard", true},
           Case{"webshell://localhost/report.txt", "webshell://localhost/", true},
           Case{"https://cdn.example/report.txt", "https://app.example/dashboard", false},  // another origin
           Case{"blob:https://cdn.example/0b7e", "https://app.example/dashboard", false},    // its blob
           Case{"data:text/plain,hello", "https://app.example/dashboard", false},           // no maker
           Case{"blob:null/0b7e", "https://app.example/dashboard", false},
           Case{"https://app.example/report.txt", "https://evil.example/", false},  // framed by another page
           Case{"http://app.example/report.txt", "http://app.example/", false},     // not over HTTPS
           Case{"file:///home/user/report.txt", "https://app.example/", false},
       }) {
    EXPECT_EQ(download::permitted(table, "main", url(c.address), url(c.top)), c.permitted)
        << c.address << " under " << c.top;
  }
  EXPECT_FALSE(download::permitted(table, "other", url("https://app.example/r.txt"), url("https://app.example/")));
}

TEST(SafeFileName, StaysInTheFolderAndInSight) {
  struct Case {
    const char* suggested;
    const char* name;
  };
  for (const Case& c : {
           Case{"report.txt", "report.txt"},
           Case{".bash_profile", "_bash_profile"},
           Case{"../../.ssh/authorized_keys", "authorized_keys"},
           Case{"..\\..\\.profile", "_profile"},
           Case{"...", "___"},
           Case{" .hidden", "__hidden"},
           Case{"a.b.c", "a.b.c"},
           Case{"line\nbreak\t.txt", "line_break_.txt"},
           Case{"", "download"},
           Case{"folder/", "download"},
           Case{"..", "__"},
       }) {
    EXPECT_EQ(download::safe_file_name(c.suggested), c.name) << '"' << c.suggested << '"';
  }
  // Long names are cut, never in the middle of a character.
  std::string accented = "a";
  for (int i = 0; i < 150; ++i) accented += "\xC3\xA9";
  const std::string cut = download::safe_file_name(accented);
  EXPECT_EQ(cut.size(), 199u);
  EXPECT_EQ(cut, accented.substr(0, 199));
}

class UniqueFile : public ::testing::Test {
 protected:
  std::filesystem::path folder = [] {
    char dir[] = "/tmp/velq-unique-XXXXXX";
    return std::filesystem::path(::mkdtemp(dir));
  }();
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string read(const std::string& name) const {
    std::ifstream in(folder / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(UniqueFile, NumbersTheNameAndLeavesExistingFilesAlone) {
  std::ofstream(folder / "report.txt") << "mine";
  std::ofstream(folder / "report (1).txt") << "also mine";
  auto made = download::create_unique_file(folder.string(), "report.txt");
  ASSERT_TRUE(made.ok()) << made.error().message;
  EXPECT_EQ(made.value(), (folder / "report (2).txt").string());
  EXPECT_TRUE(std::filesystem::is_empty(made.value()));
  EXPECT_EQ(read("report.txt"), "mine");
  EXPECT_EQ(read("report (1).txt"), "also mine");

  auto plain = download::create_unique_file(folder.string(), "README");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain.value(), (folder / "README").string());
  auto again = download::create_unique_file(folder.string(), "README");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), (folder / "README (1)").string());
}

TEST_F(UniqueFile, ALinkInTheWayIsNotFollowed) {
  std::filesystem::create_symlink("/tmp/velq-unique-target-that-must-not-appear", folder / "report.txt");
  auto made = download::create_unique_file(folder.string(), "report.txt");
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made.value(), (folder / "report (1).txt").string());
  EXPECT_FALSE(std::filesystem::exists("/tmp/velq-unique-target-that-must-not-appear"));
}

TEST_F(UniqueFile, AFolderThatCannotBeWrittenIsAnError) {
  auto made = download::create_unique_file((folder / "missing").string(), "report.txt");
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().message.find("cannot create"), std::string::npos) << made.error().message;
}

}  // namespace
