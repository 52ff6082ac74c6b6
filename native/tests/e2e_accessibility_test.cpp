// The window as a screen reader meets it: the program's accessible tree read over AT-SPI on
// the session's accessibility bus (support/accessible_tree.py), and keyboard focus.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/page_test.hpp"

namespace orvantis::testing {
namespace {

// A page with a title, which names the web view in the tree.
constexpr TestPage TEST_PAGE{.title = "a11y", .body = R"html(
<button>A button</button>
<script>report('load', {});</script>
)html"};

struct Accessible {
  int depth = 0;
  std::string role;
  std::string name;
  std::vector<std::string> states;

  bool has(const std::string& state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
  }
};

std::string describe(const std::vector<Accessible>& tree) {
  std::string out;
  for (const auto& node : tree) {
    out += std::string(static_cast<std::size_t>(node.depth) * 2, ' ') + node.role + " \"" + node.name + "\"";
    for (const auto& state : node.states) out += " " + state;
    out += "\n";
  }
  return out;
}

class AccessibilityE2E : public PageTestOf<TEST_PAGE> {
 protected:
  void SetUp() override { start_shown("http://localhost:3000/dashboard", "load"); }

  // The program's accessible objects in depth-first order; empty until it is on the bus.
  std::vector<Accessible> tree() const {
    auto out = command_output(
        std::string(VELQ_TEST_SUPPORT_DIR) + "/accessible_tree.py " + std::to_string(shell->pid()), 20s);
    if (!out) return {};
    const json read = json::parse(*out);
    std::vector<Accessible> nodes;
    for (const auto& node : read.at("nodes"))
      nodes.push_back({node.at("depth").get<int>(), node.at("role").get<std::string>(),
                       node.at("name").get<std::string>(),
                       node.at("states").get<std::vector<std::string>>()});
    return nodes;
  }

  // The tree once `ready` holds for it, read again until then for at most `timeout`.
  template <class Ready>
  std::vector<Accessible> tree_when(Ready ready, std::chrono::milliseconds timeout = 30s) const {
    std::vector<Accessible> nodes;
    eventually([&] { return ready(nodes = tree()); }, timeout);
    return nodes;
  }

  static const Accessible* find(const std::vector<Accessible>& tree, const std::string& name) {
    auto it = std::find_if(tree.begin(), tree.end(), [&](const Accessible& a) { return a.name == name; });
    return it == tree.end() ? nullptr : &*it;
  }
};

TEST_F(AccessibilityE2E, TheTitleStripsControlsAndTheMenuButtonHaveNamesAndRoles) {
  auto nodes = tree_when([](const auto& t) { return find(t, "Main menu") != nullptr; });
  ASSERT_FALSE(nodes.empty()) << "the program never showed up on the accessibility bus";
  struct Expected {
    const char* name;
    const char* role;
  };
  for (const auto& [name, role] :
       {Expected{"Close", "push button"}, Expected{"Minimize", "push button"},
        Expected{"Maximize", "push button"}, Expected{"Main menu", "push button"}}) {
    const Accessible* control = find(nodes, name);
    ASSERT_NE(control, nullptr) << name << " is missing from\n" << describe(nodes);
    EXPECT_EQ(control->role, role) << name;
  }
  // The page's document is not in the tree (this toolkit cannot link it); its view is named
  // after it.
  EXPECT_NE(find(nodes, "a11y"), nullptr) << describe(nodes);
  // A name the toolkit made up from a class name tells a listener nothing.
  const std::regex class_name("(Gtk|WebKit)[A-Z][A-Za-z]*");
  for (const auto& node : nodes)
    EXPECT_FALSE(std::regex_match(node.name, class_name)) << node.role << " \"" << node.name << "\" in\n"
                                                          << describe(nodes);
}

TEST_F(AccessibilityE2E, F10OpensTheMainMenuAndLeavesTheKeyboardFocusOnTheMenuButton) {
  auto focused = [](const std::vector<Accessible>& t) -> const Accessible* {
    auto it = std::find_if(t.begin(), t.end(), [](const Accessible& a) { return a.has("focused"); });
    return it == t.end() ? nullptr : &*it;
  };
  ASSERT_TRUE(send_keys(*window, "F10"));
  auto open =
      tree_when([&](const auto& t) { return focused(t) != nullptr && focused(t)->role == "menu item"; }, 15s);
  ASSERT_NE(focused(open), nullptr) << describe(open);
  EXPECT_EQ(focused(open)->role, "menu item") << describe(open);
  EXPECT_TRUE(std::any_of(open.begin(), open.end(), [](const Accessible& a) {
    return a.role == "menu" && a.name == "Main menu";
  })) << describe(open);

  ASSERT_TRUE(send_keys(*window, "Escape"));
  auto closed =
      tree_when([&](const auto& t) { return focused(t) != nullptr && focused(t)->name == "Main menu"; }, 15s);
  ASSERT_NE(focused(closed), nullptr) << describe(closed);
  EXPECT_EQ(focused(closed)->name, "Main menu");
  EXPECT_EQ(focused(closed)->role, "push button");
}

}  // namespace
}  // namespace orvantis::testing
