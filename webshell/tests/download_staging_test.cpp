// The folders downloads are written in until they are complete: the shell's own, and gone
// afterwards, also when a run ended without its clean-up; nothing of the user's goes with them.
#include "platform/download_staging.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "webshell/testing/temp_folder.hpp"

namespace {

namespace download = webshell::detail::download;
namespace fs = std::filesystem;

class StagingTest : public ::testing::Test {
 protected:
  fs::path folder = webshell::testing::make_temp_folder("velq-staging");
  void TearDown() override { fs::remove_all(folder); }

  std::string read(const fs::path& path) const {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A folder in the download folder, with `rights`, holding a file.
  fs::path folder_with_file(const std::string& name, mode_t rights) {
    const fs::path made = folder / name;
    fs::create_directories(made);
    std::ofstream(made / "report.txt") << "kept";
    EXPECT_EQ(::chmod(made.c_str(), rights), 0);
    return made;
  }
};

// The engine writes "<name>.wkdownload" beside its destination and keeps a backup of one in
// the way; in a staging folder of the shell's own, the user's files of those names are safe.
TEST_F(StagingTest, TheStagingFolderIsNewAndTheUsersAloneAndGoesWithWhatIsInIt) {
  std::ofstream(folder / "notes.txt.wkdownload") << "mine";
  auto staging = download::make_staging_folder(folder.string());
  ASSERT_TRUE(staging.ok()) << staging.error().message;
  const std::string path = staging.value().path;
  EXPECT_EQ(fs::path(path).parent_path(), folder);
  EXPECT_TRUE(fs::is_empty(path));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
  auto other = download::make_staging_folder(folder.string());
  ASSERT_TRUE(other.ok());
  EXPECT_NE(other.value().path, path);

  std::ofstream(path + "/notes.txt.wkdownload") << "partial";
  download::remove_staging_folder(path);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(read(folder / "notes.txt.wkdownload"), "mine");
}

TEST_F(StagingTest, WhatAnEarlierRunLeftGoesAndNothingElse) {
  // What a run killed during a download leaves: the engine's empty placeholder and its
  // working file; and a folder made just before the kill.
  const fs::path leftover = folder / ".download-Ab12Cd";
  fs::create_directories(leftover);
  std::ofstream(leftover / "report.txt");
  std::ofstream(leftover / "report.txt.wkdownload") << std::string(4096, 'x');
  ASSERT_EQ(::chmod(leftover.c_str(), 0700), 0);
  const fs::path empty = folder / ".download-000000";
  fs::create_directories(empty);
  ASSERT_EQ(::chmod(empty.c_str(), 0700), 0);

  // A download that a running copy of the shell writes now.
  std::optional<download::StagingFolder> writing = download::make_staging_folder(folder.string()).value();
  std::ofstream(writing->path + "/notes.txt.wkdownload") << "coming in";

  // What is not surely a staging folder of the shell's.
  const fs::path kept[] = {
      folder_with_file(".download-open01", 0755),   // others may enter it
      folder_with_file(".download-long001", 0700),  // not names the shell gives
      folder_with_file(".download-ab_cd1", 0700),
      folder_with_file("download-abcdef", 0700),
      folder_with_file(".download-nested/sub", 0700),  // holds a folder
      folder_with_file("elsewhere", 0700),             // reached through a link
  };
  ASSERT_EQ(::chmod((folder / ".download-nested").c_str(), 0700), 0);
  fs::create_directory_symlink(folder / "elsewhere", folder / ".download-linked");
  std::ofstream(folder / ".download-file01") << "a file of the user's";
  const bool other_user = ::chown(folder_with_file(".download-theirs", 0700).c_str(), 65534, 65534) == 0;

  ASSERT_TRUE(download::remove_leftover_staging_folders(folder.string()).ok());
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_FALSE(fs::exists(empty));
  EXPECT_EQ(read(writing->path + "/notes.txt.wkdownload"), "coming in");
  for (const fs::path& path : kept) EXPECT_EQ(read(path / "report.txt"), "kept") << path;
  EXPECT_TRUE(fs::is_symlink(folder / ".download-linked"));
  EXPECT_EQ(read(folder / ".download-file01"), "a file of the user's");
  if (other_user) {
    EXPECT_EQ(read(folder / ".download-theirs" / "report.txt"), "kept");
  }

  // Once its copy lets go of it, a download's folder is a leftover like the rest.
  const std::string written = writing->path;
  writing.reset();
  ASSERT_TRUE(download::remove_leftover_staging_folders(folder.string()).ok());
  EXPECT_FALSE(fs::exists(written));
  for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path / "report.txt")) << path;
}

TEST_F(StagingTest, AMissingDownloadFolderLeavesNothingToDo) {
  EXPECT_TRUE(download::remove_leftover_staging_folders((folder / "missing").string()).ok());
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

}  // namespace
