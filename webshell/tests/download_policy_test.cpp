// The names downloads are saved under, and the exclusive create that
// never replaces a file already there.
#include "platform/download_policy.hpp"
#include "platform/download_staging.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "webshell/testing/temp_folder.hpp"

namespace {

namespace download = webshell::detail::download;

// Only the part after the last slash or backslash counts, so "../../.ssh/authorized_keys" gives
// "authorized_keys". Each leading dot or space in that part becomes "_", as do the control
// characters, while dots further in stay. When nothing is left, as for "folder/", the name is
// "download".
TEST(SafeFileName, StaysInTheFolderAndInSightAndKeepsItsExtension) {
  struct Case {
    std::string suggested;
    std::string name;
  };
  const std::string e_acute = "\xC3\xA9";
  auto times = [](int n, const std::string& text) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  // The 200-byte limit covers stem and extension together. In the accented case ".txt" leaves 196
  // bytes: "a" and 97 two-byte characters fill 195 and a 98th would not fit, so the result has 199
  // bytes. In the ".tar" case just the last extension, ".gz", is held on to: 150 + 4 + 43 + 3 =
  // 200.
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
           // Names past 200 bytes lose the end of their stem, never their extension nor half
           // of a character.
           Case{std::string(296, 'a') + ".txt", std::string(196, 'a') + ".txt"},
           Case{"a" + times(150, e_acute) + ".txt", "a" + times(97, e_acute) + ".txt"},
           Case{std::string(290, 'a') + ".r" + e_acute + "sum" + e_acute,
                std::string(191, 'a') + ".r" + e_acute + "sum" + e_acute},
           Case{std::string(150, 'a') + ".tar" + std::string(150, 'b') + ".gz",
                std::string(150, 'a') + ".tar" + std::string(43, 'b') + ".gz"},
           Case{std::string(196, 'a') + ".txt", std::string(196, 'a') + ".txt"},
           // A long tail after the last dot is part of the name, not a kind of file.
           Case{std::string(280, 'a') + "." + std::string(20, 'b'), std::string(200, 'a')},
           // So is all of a hidden file's name.
           Case{"." + std::string(299, 'a'), "_" + std::string(199, 'a')},
       }) {
    EXPECT_EQ(download::safe_file_name(c.suggested), c.name) << '"' << c.suggested << '"';
  }
  // Long names are cut, never in the middle of a character.
  std::string accented = "a";
  for (int i = 0; i < 150; ++i) accented += "\xC3\xA9";
  // Without a dot the whole name is stem: 1 + 2 * 150 = 301 bytes. Byte 200 would be the first
  // half of the 100th accented character, so the cut falls back to 1 + 2 * 99 = 199.
  const std::string cut = download::safe_file_name(accented);
  EXPECT_EQ(cut.size(), 199u);
  EXPECT_EQ(cut, accented.substr(0, 199));
}

class UniqueFile : public ::testing::Test {
 protected:
  std::filesystem::path folder = webshell::testing::make_temp_folder("velq-unique");
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string read(const std::filesystem::path& path) const {
    // A relative name is looked up in the test's folder. A file that cannot be opened reads as
    // empty text, so a comparison with the expected text fails.
    std::ifstream in(path.is_absolute() ? path : folder / path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A finished download in a staging folder of its own.
  std::string finished(const std::string& text) {
    auto staging = download::make_staging_folder(folder.string());
    EXPECT_TRUE(staging.ok());
    const std::string file = staging.value().path + "/file";
    std::ofstream(file) << text;
    stagings.push_back(std::move(staging).value());
    return file;
  }
  // Keeps each StagingFolder alive after finished() returns, because a staging folder whose object
  // is gone counts as a leftover that a clean-up may remove.
  std::vector<download::StagingFolder> stagings;
};

TEST_F(UniqueFile, NumbersTheNameAndLeavesExistingFilesAlone) {
  std::ofstream(folder / "report.txt") << "mine";
  std::ofstream(folder / "report (1).txt") << "also mine";
  // "report.txt" and "report (1).txt" are both taken, so the first free number is 2. It goes
  // before the extension; "README" below has none, so there the number goes at the end.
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

TEST_F(UniqueFile, ALinkInTheWayIsNeitherFollowedNorReplaced) {
  // Beside the folder, so that nothing the test leaves behind could be it.
  const std::filesystem::path target = folder.string() + "-target";
  // The target is never created, so the link dangles: exists() would call "report.txt" absent
  // although the name is taken. A create that followed the link would make the target, which the
  // last check of this test would catch.
  std::filesystem::create_symlink(target, folder / "report.txt");
  auto moved = download::move_into_place(finished("download"), folder.string(), "report.txt");
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved.value(), (folder / "report (1).txt").string());
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "report.txt"));
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(UniqueFile, AFolderThatCannotBeWrittenIsAnError) {
  auto staging = download::make_staging_folder((folder / "missing").string());
  ASSERT_FALSE(staging.ok());
  EXPECT_NE(staging.error().message.find("cannot create a folder in"), std::string::npos)
      << staging.error().message;
  // The download itself is staged in the real folder, so just the destination is missing and the
  // error comes from the move.
  auto moved = download::move_into_place(finished("download"), (folder / "missing").string(), "report.txt");
  ASSERT_FALSE(moved.ok());
  EXPECT_NE(moved.error().message.find("cannot move"), std::string::npos) << moved.error().message;
}

}  // namespace
