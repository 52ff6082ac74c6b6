/*
 * Checks on a real file system that folders and files end up with owner-only rights, and that
 * whatever is refused keeps the rights it had. Each test builds its starting state in a fresh
 * scratch folder, calls one of the make functions and reads the mode bits back with stat. Since
 * the umask belongs to the whole process, the fixture saves it before anything is created and puts
 * it back at the end. Starting rights are set with chmod, because the umask filters the mode given
 * to mkdir.
 */
#include "platform/private_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "webshell/testing/temp_folder.hpp"

namespace {

using webshell::detail::make_missing_folders;
using webshell::detail::make_private_file;
using webshell::detail::make_private_folder;
using webshell::detail::WiderRights;

// A path that cannot be read gives 07777, which no test expects, so a missing file fails the
// comparison. The mask keeps the set-id and sticky bits, so those must be clear as well. Links are
// followed.
mode_t rights(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 07777;
  return st.st_mode & 07777;
}

// A scratch folder, and a umask as loose as the usual one or looser, both undone at the end.
class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = webshell::testing::make_temp_folder("velq-private").string();
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  }
  void TearDown() override {
    ::umask(saved_umask);
    std::filesystem::remove_all(root);
  }

  std::string root;
  // umask sets the new value and returns the old one, so this initializer does both, before SetUp
  // makes the scratch folder.
  mode_t saved_umask = ::umask(022);
};

TEST_F(PrivateFolderTest, FoldersEndUpOnlyTheOwnersWhateverTheyWereAndWhateverTheUmask) {
  struct Case {
    const char* name;
    mode_t umask;
    int existing;  // rights of a folder already there, or -1 when there is none
  };
  // Umask 0277 takes away the owner's own write right: a folder made with mode 0700 would come out
  // as 0500. Creating with the right mode is therefore not enough, and the rights have to be set
  // afterwards too.
  for (const Case& c :
       {Case{"missing, umask 022", 022, -1}, Case{"missing, umask 0", 0, -1},
        Case{"missing, umask 0277", 0277, -1}, Case{"0755", 022, 0755}, Case{"0777", 022, 0777},
        Case{"0711", 022, 0711}, Case{"0500", 022, 0500}, Case{"already 0700", 022, 0700}}) {
    ::umask(c.umask);
    std::string parent = root + "/" + c.name;
    std::string folder = parent + "/share/com.velq.desktop";
    if (c.existing >= 0) {
      std::filesystem::create_directories(folder);
      // create_directories goes through the umask, so without this the 0777 case would start as
      // 0755.
      ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(c.existing)), 0);
    }
    webshell::Status made = make_private_folder(folder, WiderRights::narrow);
    ASSERT_TRUE(made.ok()) << c.name << ": " << made.error().message;
    EXPECT_EQ(rights(folder), 0700u) << c.name;
    // Parents the call made are the user's alone as well; those it found are left alone.
    EXPECT_EQ(rights(parent + "/share"), c.existing < 0 ? 0700u : 0755u) << c.name;
  }
}

// The data and cache homes of a new account: what is missing is made the user's alone, what
// is there is the user's choice and stays as it is.
TEST_F(PrivateFolderTest, MissingFoldersAreMadeTheOwnersAloneAndFoldersThereStayAsTheyAre) {
  const std::string local = root + "/.local", share = local + "/share", cache = root + "/.cache";
  ASSERT_EQ(::mkdir(local.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(local.c_str(), 0751), 0);
  ASSERT_EQ(::mkdir(cache.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(cache.c_str(), 0777), 0);
  // The first path lacks two levels, share and deeper, below a folder that exists; the second
  // exists already, with rights open to everyone.
  for (const std::string& home : {share + "/deeper", cache}) {
    webshell::Status made = make_missing_folders(home);
    ASSERT_TRUE(made.ok()) << home << ": " << made.error().message;
  }
  EXPECT_EQ(rights(root), 0755u);
  EXPECT_EQ(rights(local), 0751u);
  EXPECT_EQ(rights(share), 0700u);
  EXPECT_EQ(rights(share + "/deeper"), 0700u);
  EXPECT_EQ(rights(cache), 0777u);
}

TEST_F(PrivateFolderTest, ALinkToAFolderNarrowsTheFolderItLeadsTo) {
  std::string target = root + "/elsewhere";
  ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(target.c_str(), (root + "/link").c_str()), 0);
  ASSERT_TRUE(make_private_folder(root + "/link", WiderRights::narrow).ok());
  EXPECT_EQ(rights(target), 0700u);
}

TEST_F(PrivateFolderTest, WhereWiderRightsAreRefusedNeitherThemNorALinkIsTakenAndNothingChanges) {
  const std::string shared = root + "/shared", own = root + "/own", link = root + "/link";
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
  // Refusing must not narrow on the way out: the folder still has 0755 afterwards.
  EXPECT_FALSE(make_private_folder(shared, WiderRights::refuse).ok());
  EXPECT_EQ(rights(shared), 0755u);
  // The link leads to a folder that is accepted by its own path on the next line, so it is the
  // link itself that is refused.
  EXPECT_FALSE(make_private_folder(link, WiderRights::refuse).ok());
  EXPECT_TRUE(make_private_folder(own, WiderRights::refuse).ok());
  EXPECT_TRUE(make_private_folder(root + "/new", WiderRights::refuse).ok());
  EXPECT_EQ(rights(root + "/new"), 0700u);
}

TEST_F(PrivateFolderTest, FilesEndUpOnlyTheOwnersAndKeepWhatTheyHold) {
  std::string fresh = root + "/fresh.sqlite";
  ASSERT_TRUE(make_private_file(fresh).ok());
  EXPECT_EQ(rights(fresh), 0600u);
  EXPECT_EQ(std::filesystem::file_size(fresh), 0u);

  std::string kept = root + "/kept.sqlite";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // rights change.
  std::ofstream(kept) << "session";
  ASSERT_EQ(::chmod(kept.c_str(), 0644), 0);
  ASSERT_TRUE(make_private_file(kept).ok());
  EXPECT_EQ(rights(kept), 0600u);
  std::string text;
  std::ifstream(kept) >> text;
  EXPECT_EQ(text, "session");
}

TEST_F(PrivateFolderTest, SomethingElseInThePlaceIsAnErrorAndIsLeftAlone) {
  std::string file = root + "/file";
  std::ofstream(file) << "x";
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  std::string dir = root + "/dir";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  std::string pipe = root + "/pipe";
  // Opening a pipe in the ordinary blocking way waits for the other end, and nobody opens it here,
  // so make_private_file has to answer without such a wait or the test hangs.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(pipe.c_str(), 0644), 0);
  struct Case {
    const char* name;
    webshell::Status status;
    std::string says;
  };
  // The calls run in order while this list is built, before the first check. The rights read after
  // the loop thus show the state after all five.
  for (const Case& c :
       {Case{"folder at a file", make_private_folder(file, WiderRights::narrow), "Not a directory"},
        Case{"folder below a file", make_private_folder(file + "/below", WiderRights::narrow),
             "Not a directory"},
        Case{"missing folders below a file", make_missing_folders(file + "/below"), "Not a directory"},
        Case{"file at a folder", make_private_file(dir), "Is a directory"},
        Case{"file at a pipe", make_private_file(pipe), "is not a regular file"}}) {
    ASSERT_FALSE(c.status.ok()) << c.name;
    EXPECT_NE(c.status.error().message.find(c.says), std::string::npos)
        << c.name << ": " << c.status.error().message;
  }
  EXPECT_EQ(rights(file), 0644u);
  EXPECT_EQ(rights(dir), 0755u);
  EXPECT_EQ(rights(pipe), 0644u);
}

TEST_F(PrivateFolderTest, AFolderOfAnotherUserIsAnError) {
  std::string folder = root + "/theirs";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // Without the privilege to change owners the test is skipped. With it, a chmod would succeed, so
  // the error has to come from comparing the owner and not from a lack of rights.
  if (::chown(folder.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "giving a folder away needs root";
  webshell::Status made = make_private_folder(folder, WiderRights::narrow);
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().message.find("belongs to another user"), std::string::npos) << made.error().message;
  EXPECT_EQ(rights(folder), 0755u);
}

}  // namespace
