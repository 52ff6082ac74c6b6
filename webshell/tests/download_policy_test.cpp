// The names downloads are saved under, and the exclusive create that
// never replaces a file already there.
#include "platform/download_policy.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace download = webshell::detail::download;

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
  std::string read(const std::filesystem::path& path) const {
    std::ifstream in(path.is_absolute() ? path : folder / path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A finished download in a staging folder of its own.
  std::string finished(const std::string& text) {
    auto staging = download::make_staging_folder(folder.string());
    EXPECT_TRUE(staging.ok());
    const std::string file = staging.value() + "/file";
    std::ofstream(file) << text;
    stagings.push_back(staging.value());
    return file;
  }
  std::vector<std::string> stagings;
};

TEST_F(UniqueFile, NumbersTheNameAndLeavesExistingFilesAlone) {
  std::ofstream(folder / "report.txt") << "mine";
  std::ofstream(folder / "report (1).txt") << "also mine";
  auto moved = download::move_into_place(finished("download"), folder.string(), "report.txt");
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(moved.value(), (folder / "report (2).txt").string());
  EXPECT_EQ(read(moved.value()), "download");
  EXPECT_EQ(read("report.txt"), "mine");
  EXPECT_EQ(read("report (1).txt"), "also mine");

  auto plain = download::move_into_place(finished("one"), folder.string(), "README");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain.value(), (folder / "README").string());
  auto again = download::move_into_place(finished("two"), folder.string(), "README");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), (folder / "README (1)").string());
  EXPECT_EQ(read("README"), "one");
}

// The engine writes "<name>.wkdownload" beside its destination and keeps a backup of one in
// the way; in a staging folder of the shell's own, the user's files of those names are safe.
TEST_F(UniqueFile, TheStagingFolderIsNewAndTheUsersAloneAndGoesWithWhatIsInIt) {
  std::ofstream(folder / "notes.txt.wkdownload") << "mine";
  auto staging = download::make_staging_folder(folder.string());
  ASSERT_TRUE(staging.ok()) << staging.error().message;
  EXPECT_EQ(std::filesystem::path(staging.value()).parent_path(), folder);
  EXPECT_TRUE(std::filesystem::is_empty(staging.value()));
  EXPECT_EQ(std::filesystem::status(staging.value()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  auto other = download::make_staging_folder(folder.string());
  ASSERT_TRUE(other.ok());
  EXPECT_NE(other.value(), staging.value());

  std::ofstream(staging.value() + "/notes.txt.wkdownload") << "partial";
  download::remove_staging_folder(staging.value());
  EXPECT_FALSE(std::filesystem::exists(staging.value()));
  EXPECT_EQ(read("notes.txt.wkdownload"), "mine");
}

TEST_F(UniqueFile, ALinkInTheWayIsNeitherFollowedNorReplaced) {
  std::filesystem::create_symlink("/tmp/velq-unique-target-that-must-not-appear", folder / "report.txt");
  auto moved = download::move_into_place(finished("download"), folder.string(), "report.txt");
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved.value(), (folder / "report (1).txt").string());
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "report.txt"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/velq-unique-target-that-must-not-appear"));
}

TEST_F(UniqueFile, AFolderThatCannotBeWrittenIsAnError) {
  auto staging = download::make_staging_folder((folder / "missing").string());
  ASSERT_FALSE(staging.ok());
  EXPECT_NE(staging.error().message.find("cannot create a folder in"), std::string::npos) << staging.error().message;
  auto moved = download::move_into_place(finished("download"), (folder / "missing").string(), "report.txt");
  ASSERT_FALSE(moved.ok());
  EXPECT_NE(moved.error().message.find("cannot move"), std::string::npos) << moved.error().message;
}

}  // namespace
