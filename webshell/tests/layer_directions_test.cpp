// Which way webshell's includes go. The portable shell is one library, whose parts call each
// other both ways at link time (the runtime owns the commands, the commands reach back through
// the runtime), so the link cannot hold the layers apart; this reads every quoted #include of
// include/ and src/ against the table below. The table is the one in webshell/README.md
// ("Which way dependencies go"): change both together.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string_view name;
  std::vector<std::string_view> folders;    // relative to webshell/
  std::vector<std::string_view> builds_on;  // the layers it may include, besides its own
};

// Bottom to top. The scripts and bus descriptions embedded at build time include nothing.
const std::vector<Layer>& layers() {
  static const std::vector<Layer> table = {
      {"embedded", {"generated/js", "generated/dbus"}, {}},
      {"base", {"include/webshell/base", "src/base"}, {}},
      {"text", {"include/webshell/text", "src/text"}, {"base"}},
      {"url", {"include/webshell/url", "src/url"}, {"base", "text"}},
      // The permission table's types and the decision on it: what a configuration is made of.
      {"permissions", {"include/webshell/bridge"}, {"base", "text", "url"}},
      // The public vocabulary: the builder names the backend it runs on, and the backend's
      // interface speaks of windows, menus and launches, so the two folders are one layer.
      {"vocabulary",
       {"include/webshell/app", "include/webshell/backend"},
       {"base", "text", "url", "permissions"}},
      {"platform", {"src/platform"}, {"base", "text", "url", "vocabulary"}},
      {"instance", {"src/instance"}, {"base", "text", "url", "vocabulary", "platform"}},
      {"bridge", {"src/bridge"}, {"base", "text", "url", "permissions", "vocabulary", "platform"}},
      {"services", {"src/services"}, {"base", "text", "url", "permissions", "vocabulary", "bridge"}},
      {"application core",
       {"src/app"},
       {"embedded", "base", "text", "url", "permissions", "vocabulary", "bridge", "services"}},
      {"facilities",
       {"include/webshell/facilities", "src/facilities"},
       {"embedded", "base", "text", "url", "permissions", "vocabulary", "platform", "bridge", "services",
        "application core"}},
      {"headless backend",
       {"include/webshell/testing", "src/testing"},
       {"base", "text", "url", "permissions", "vocabulary"}},
      // A backend reaches the rest through BackendHost only; the GTK backend also applies
      // the platform rules and listens for later copies.
      {"GTK backend",
       {"src/gtk"},
       {"embedded", "base", "text", "url", "permissions", "vocabulary", "platform", "instance"}},
  };
  return table;
}

// Single headers a layer may include against its rows, each with the reason.
struct Exception {
  std::string_view from;    // a folder
  std::string_view header;  // as included
  std::string_view why;
};

const std::vector<Exception>& exceptions() {
  static const std::vector<Exception> table = {
      {"src/services", "app/runtime.hpp",
       "a decoded image goes back to the main thread through the runtime, held weakly so that a "
       "decode in flight does not keep the application alive"},
      {"src/gtk", "bridge/bridge_message.hpp",
       "the backend reads only a message's token line inside the script engine, so it knows the "
       "message's format"},
  };
  return table;
}

// The folder of the table that holds `path` (relative to webshell/), the longest that does.
std::optional<std::string_view> folder_of(std::string_view path) {
  std::optional<std::string_view> best;
  for (const Layer& layer : layers())
    for (std::string_view folder : layer.folders)
      if (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/' &&
          (!best || folder.size() > best->size()))
        best = folder;
  return best;
}

const Layer* layer_of_folder(std::string_view folder) {
  for (const Layer& layer : layers())
    if (std::ranges::find(layer.folders, folder) != layer.folders.end()) return &layer;
  return nullptr;
}

// Where an include written in `from_folder` points, relative to webshell/.
std::string target_of(std::string_view from_folder, std::string_view header) {
  if (header.starts_with("webshell/")) return "include/" + std::string(header);
  if (header.starts_with("js/") || header.starts_with("dbus/")) return "generated/" + std::string(header);
  if (header.find('/') == std::string_view::npos) return std::string(from_folder) + "/" + std::string(header);
  return "src/" + std::string(header);
}

// Why `file` (relative to webshell/) may not include `header`, or nothing when it may.
std::optional<std::string> refusal(std::string_view file, std::string_view header) {
  auto from = folder_of(file);
  if (!from) return std::string(file) + " is in no layer of the table in layer_directions_test.cpp";
  const std::string target = target_of(*from, header);
  auto to = folder_of(target);
  if (!to)
    return std::string(file) + " includes " + std::string(header) + ", which is in no layer of the table";
  const Layer& mine = *layer_of_folder(*from);
  const Layer& theirs = *layer_of_folder(*to);
  if (&mine == &theirs || std::ranges::find(mine.builds_on, theirs.name) != mine.builds_on.end())
    return std::nullopt;
  for (const Exception& e : exceptions())
    if (e.from == *from && e.header == header) return std::nullopt;
  std::string allowed;
  for (std::string_view name : mine.builds_on) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
  return std::string(file) + " includes " + std::string(header) + ": the layer \"" + std::string(mine.name) +
         "\" builds on " + (allowed.empty() ? "nothing" : allowed) + ", not on \"" +
         std::string(theirs.name) + "\"";
}

TEST(LayerDirections, EveryIncludeOfWebshellGoesTheWayTheTableAllows) {
  const fs::path root = VELQ_WEBSHELL_DIR;
  const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> scanned;
  for (std::string_view top : {"include", "src"})
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".hpp" && ext != ".cpp")) continue;
      const std::string file = entry.path().lexically_relative(root).generic_string();
      scanned.push_back(file);
      std::ifstream in(entry.path());
      std::smatch m;
      for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, quoted))
          if (auto why = refusal(file, m[1].str())) ADD_FAILURE() << *why;
    }
  EXPECT_NE(std::ranges::find(scanned, "src/app/runtime.cpp"), scanned.end()) << "read nothing of " << root;
}

TEST(LayerDirections, RefusesTheWrongWayAndAllowsTheRight) {
  struct Case {
    std::string_view file;
    std::string_view header;
    bool allowed;
  };
  const Case cases[] = {
      {"src/text/utf8.cpp", "bridge/bridge.hpp", false},
      {"src/url/url.cpp", "webshell/app/config.hpp", false},
      {"include/webshell/app/config.hpp", "app/runtime.hpp", false},
      {"src/bridge/bridge.cpp", "services/resource_table.hpp", false},
      {"src/gtk/window/gtk_window.cpp", "app/runtime.hpp", false},
      {"src/gtk/window/gtk_bridge.cpp", "bridge/bridge.hpp", false},
      {"src/testing/headless_backend.cpp", "platform/download_policy.hpp", false},
      {"src/services/path_commands.cpp", "facilities/deep_link_urls.hpp", false},
      {"src/url/url.cpp", "webshell/text/utf8.hpp", true},
      {"src/url/host.cpp", "idna.hpp", true},
      {"src/app/runtime.cpp", "services/app_commands.hpp", true},
      {"src/facilities/dialog.cpp", "app/runtime.hpp", true},
      {"src/gtk/window/gtk_bridge.cpp", "bridge/bridge_message.hpp", true},
      {"src/gtk/application/gtk_backend.cpp", "instance/instance_claim.hpp", true},
      {"src/gtk/web_process/frame_rules.cpp", "webshell/base/result.hpp", true},
      {"src/app/page_scripts.cpp", "js/core_js.hpp", true},
      {"src/newfolder/thing.cpp", "webshell/base/result.hpp", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!refusal(c.file, c.header).has_value(), c.allowed) << c.file << " -> " << c.header;
}

}  // namespace
