/*
 * Checks the menu model from its parts up to the whole bar. Accelerator texts are parsed into
 * modifiers and a key, items are built from them, and validate then judges the finished tree.
 * Parsing, building and validating report bad input through a result that is not ok, so value() is
 * read only where success is expected.
 */
#include "webshell/app/menu.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using webshell::Accelerator;

TEST(Accelerator, ReadsModifiersAndKeys) {
  struct Case {
    const char* text;
    Accelerator expected;
  };
  // The four flags are, in order, control or command, shift, alt and super. Modifier order and
  // letter case do not matter, and a single letter is stored in lower case. A plus sign in last
  // place is the key itself: "Ctrl++" gives control and "+".
  const Case cases[] = {
      {"CmdOrCtrl+,", {true, false, false, false, ","}},
      {"commandorcontrol+W", {true, false, false, false, "w"}},
      {"Shift+Ctrl+Z", {true, true, false, false, "z"}},
      {"Ctrl++", {true, false, false, false, "+"}},
      {"+", {false, false, false, false, "+"}},
      {"Super+Alt+PageDown", {false, false, true, true, "PageDown"}},
      {"Meta+F12", {false, false, false, true, "F12"}},
  };
  for (const Case& c : cases) {
    auto parsed = Accelerator::parse(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(parsed.value(), c.expected) << c.text;
  }
}

TEST(Accelerator, RefusesWhatDoesNotRead) {
  // These cover a missing key, an unknown modifier or key, a modifier given twice, and function
  // key numbers out of range on both sides.
  for (const char* text :
       {"", "Ctrl+", "Hyper+K", "Ctrl+Ctrl+K", "Alt+Option+F4", "Ctrl+Banana", "F25", "F0", "Ctrl+ "}) {
    auto parsed = Accelerator::parse(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_NE(parsed.error().message.find("accelerator \"" + std::string(text) + "\""), std::string::npos);
  }
}

TEST(MenuItems, CustomItemsNeedAnIdAndAReadableAccelerator) {
  EXPECT_FALSE(webshell::custom_item("", "Label", true, std::nullopt).ok());
  // An unreadable accelerator fails the whole item; it is not dropped to leave an item without a
  // shortcut.
  EXPECT_FALSE(webshell::custom_item("id", "Label", true, "Ctrl+Nope").ok());
  auto item = webshell::custom_item("id", "Label", false, std::nullopt);
  ASSERT_TRUE(item.ok());
  EXPECT_FALSE(item.value().enabled);
  EXPECT_FALSE(item.value().accelerator);
  EXPECT_FALSE(webshell::submenu("", {}).ok());
}

TEST(MenuItems, PredefinedIdsAreTheShellsAndDistinct) {
  using R = webshell::MenuRole;
  std::set<std::string> ids;
  for (R role : {R::about, R::hide, R::quit, R::undo, R::redo, R::cut, R::copy, R::paste, R::select_all,
                 R::minimize, R::close_window}) {
    std::string id = webshell::predefined_item(role).id;
    EXPECT_TRUE(id.starts_with("webshell:")) << id;
    // insert(id).second is false when an earlier role already gave the same id.
    EXPECT_TRUE(ids.insert(id).second) << id;
  }
}

TEST(MenuValidation, OnlySubmenusAtTheTopAndUniqueIds) {
  auto a = webshell::custom_item("a", "A", true, std::nullopt).value();
  auto sub = [](std::vector<webshell::MenuItem> items) {
    return webshell::submenu("S", std::move(items)).value();
  };

  // An empty submenu is valid, and both submenus may carry the label "S": uniqueness concerns ids,
  // not labels.
  EXPECT_TRUE(webshell::validate({{sub({a, webshell::separator()}), sub({})}}).ok());
  EXPECT_FALSE(webshell::validate({{a}}).ok());
  EXPECT_FALSE(webshell::validate({{sub({a}), sub({a})}}).ok());
  // The repeated "a" sits at two different depths, so the check for ids has to cover nested
  // submenus as well.
  EXPECT_FALSE(webshell::validate({{sub({sub({a}), a})}}).ok());
  // Two copies of a standard item would make its activations ambiguous too.
  auto quit = webshell::predefined_item(webshell::MenuRole::quit);
  EXPECT_FALSE(webshell::validate({{sub({quit, quit})}}).ok());
}

TEST(MenuLabels, StandardLabelsNameTheApplication) {
  EXPECT_EQ(webshell::standard_label(webshell::MenuRole::about, "Orvantis"), "About Orvantis");
  EXPECT_EQ(webshell::standard_label(webshell::MenuRole::hide, "Orvantis"), "Hide Orvantis");
  EXPECT_EQ(webshell::standard_label(webshell::MenuRole::quit, "Orvantis"), "Quit Orvantis");
  EXPECT_EQ(webshell::standard_label(webshell::MenuRole::select_all, "Orvantis"), "Select All");
}

}  // namespace
