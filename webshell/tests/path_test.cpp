// Path text in POSIX form and the user's folders by name.
#include <gtest/gtest.h>

#include "services/path_logic.hpp"

namespace {

namespace path = webshell::detail::path;

// Normalizing works on the text alone. Runs of slashes shrink to one, but a trailing slash is
// kept. A ".." cancels the name before it; in a relative path with none left it stays, so
// "a/../.." gives "..".
TEST(Path, Normalize) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"//a//b/", "/a/b/"},
      {"/a/./b/../c", "/a/c"},
      {"/../a", "/a"},  // nothing above the root
      {"a/../..", ".."},
      {"../../a/b/..", "../../a"},
      {"a/..", "."},
      {"./a/", "a/"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(path::normalize(in), out) << in;
}

TEST(Path, JoinAndResolve) {
  EXPECT_EQ(path::join({"/a", "b/", "../c"}), "/a/c");
  EXPECT_EQ(path::join({"", ""}), ".");
  EXPECT_EQ(path::join({"a", "/b"}), "a/b");  // joining never restarts at an absolute part
  // Resolving, unlike joining, does restart at an absolute part: "/b" discards both "a" and the
  // working directory. The trailing slash of "c/" is dropped.
  EXPECT_EQ(path::resolve({"a", "/b", "c/"}, "/cwd"), "/b/c");
  EXPECT_EQ(path::resolve({"a/../x"}, "/cwd/"), "/cwd/x");
  EXPECT_EQ(path::resolve({}, "/cwd"), "/cwd");
  // Four steps up from a folder one level deep stop at the root.
  EXPECT_EQ(path::resolve({"../../../.."}, "/cwd"), "/");
}

TEST(Path, PartsOfAPath) {
  struct Case {
    const char* path;
    const char* dir;
    const char* base;
    const char* ext;
  };
  // A trailing slash is ignored when splitting. Only the last dot starts an extension, and a
  // leading dot starts none, so ".profile" has no extension while "a." has ".".
  const Case cases[] = {
      {"/home/u/file.tar.gz", "/home/u", "file.tar.gz", ".gz"},
      {"/home/u/dir/", "/home/u", "dir", ""},
      {"/", "/", "", ""},
      {"file", ".", "file", ""},
      {".profile", ".", ".profile", ""},
      {"a.", ".", "a.", "."},
      {"//x", "/", "x", ""},
      {"", ".", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path::dirname(c.path), c.dir) << c.path;
    EXPECT_EQ(path::basename(c.path), c.base) << c.path;
    EXPECT_EQ(path::extname(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(path::basename("/a/file.txt", ".txt"), "file");
  EXPECT_EQ(path::basename("/a/.txt", ".txt"), ".txt");  // the suffix is the whole name
  EXPECT_TRUE(path::is_absolute("/x"));
  EXPECT_FALSE(path::is_absolute("x/"));
  EXPECT_FALSE(path::is_absolute(""));
}

TEST(Path, DirectoriesByName) {
  // The fields not set here, such as the video folder, stand for folders the system does not have.
  webshell::platform::BaseDirectories base;
  base.home = "/home/u";
  base.config = "/home/u/.config";
  base.data = "/home/u/.local/share";
  base.cache = "/home/u/.cache";
  base.temp = "/tmp";
  base.download = "/home/u/Downloads";
  const std::pair<const char*, const char*> cases[] = {
      {"home", "/home/u"},
      {"download", "/home/u/Downloads"},
      {"font", "/home/u/.local/share/fonts"},
      {"appConfig", "/home/u/.config/org.example"},
      {"appData", "/home/u/.local/share/org.example"},
      {"appLocalData", "/home/u/.local/share/org.example"},
      {"appCache", "/home/u/.cache/org.example"},
      {"appLog", "/home/u/.local/share/org.example/logs"},
      {"temp", "/tmp"},
  };
  for (const auto& [name, dir] : cases) EXPECT_EQ(path::directory(name, base, "org.example"), dir) << name;
  EXPECT_THROW(path::directory("video", base, "org.example"), std::runtime_error);  // not set up here
  EXPECT_THROW(path::directory("runtime", base, "org.example"), std::runtime_error);
  // Names are case-sensitive. An unknown name throws a different type from a known folder that is
  // not set.
  EXPECT_THROW(path::directory("Home", base, "org.example"), std::invalid_argument);
}

}  // namespace
