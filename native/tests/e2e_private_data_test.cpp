// The website data (the signed-in session among it) is the user's alone under the usual
// umask: the engine's data and cache folders are 0700, and the cookie database 0600; on a new
// account, so are the data and cache homes the shell makes for them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/page_test.hpp"

namespace orvantis::testing {
namespace {

constexpr TestPage PAGE{.title = "private", .body = R"html(
<script>report('load');</script>
)html"};

std::optional<mode_t> rights(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_mode & 07777;
}

std::string rights_name(int rights) {
  if (rights < 0) return "None";
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "Mode%04o", static_cast<unsigned>(rights));
  return name.data();
}

class PrivateDataE2E : public PageTestOf<PAGE>, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override { ::umask(saved_umask); }

  mode_t saved_umask = ::umask(022);
};

// The parameter: the rights of the data and cache folders before the run (-1: none yet, on a
// new account, whose data and cache homes are missing too).
TEST_P(PrivateDataE2E, DataAndCacheFoldersAreTheUsersAloneAfterARunThatSignedIn) {
  const bool new_account = GetParam() < 0;
  // A new account sets neither XDG_DATA_HOME nor XDG_CACHE_HOME.
  const std::string data_home = home + (new_account ? "/.local/share" : "/data");
  const std::string cache_home = home + (new_account ? "/.cache" : "/cache");
  const std::string data = data_home + "/com.velq.desktop";
  const std::string cache = cache_home + "/com.velq.desktop";
  if (!new_account) {
    for (const std::string& folder : {data, cache}) {
      std::filesystem::create_directories(folder);
      ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(GetParam())), 0);
    }
  }
  start_shown("http://localhost:3000/sign-in", "load",
              new_account ? std::map<std::string, std::string>{{"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", ""}}
                          : std::map<std::string, std::string>{});
  ASSERT_TRUE(window);
  ASSERT_TRUE(send_keys(*window, "ctrl+q"));
  ASSERT_EQ(shell->wait_exit(15s), 0) << shell->stderr_text();
  EXPECT_EQ(rights(data), 0700u);
  EXPECT_EQ(rights(cache), 0700u);
  // The homes the shell made are the user's alone; those it found keep their rights.
  std::vector<std::string> homes{data_home, cache_home};
  if (new_account) homes.push_back(home + "/.local");
  for (const std::string& folder : homes) EXPECT_EQ(rights(folder), new_account ? 0700u : 0755u) << folder;
  std::optional<mode_t> cookies = rights(data + "/cookies.sqlite");
  ASSERT_TRUE(cookies) << "the session cookie was never stored";
  EXPECT_EQ(*cookies & 077, 0u) << std::oct << *cookies;
}

INSTANTIATE_TEST_SUITE_P(FoldersBefore, PrivateDataE2E, ::testing::Values(-1, 0755, 0777),
                         [](const auto& test) { return rights_name(test.param); });

}  // namespace
}  // namespace orvantis::testing
