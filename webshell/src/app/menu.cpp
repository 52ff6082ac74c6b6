/*
 * Builds menu items, checks a finished menu and reads keyboard shortcuts from text. The item
 * functions check only their own input, so a clash between items comes to light in validate, which
 * looks at the whole tree. Items with a role carry an id made from that role, and the tables at
 * the end supply the usual label and shortcut for each role.
 */
#include "webshell/app/menu.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace webshell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char above 127 may have.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Key names other than single characters, as written in accelerators.
bool is_named_key(std::string_view key) {
  static constexpr std::array<std::string_view, 17> names{
      "enter", "return", "tab",      "space", "escape", "backspace", "delete", "insert", "home",
      "end",   "pageup", "pagedown", "up",    "down",   "left",      "right",  "plus"};
  std::string k = lower(key);
  if (std::find(names.begin(), names.end(), k) != names.end()) return true;
  // F1 to F24
  if (k.size() >= 2 && k.size() <= 3 && k[0] == 'f' &&
      std::all_of(k.begin() + 1, k.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
    // The length check leaves one or two digits, so stoi can neither overflow nor meet an empty
    // string. "f0" and "f25" are refused, while "f05" counts as 5.
    int n = std::stoi(k.substr(1));
    return n >= 1 && n <= 24;
  }
  return false;
}

std::string role_name(MenuRole role) {
  // There is no default case, so a compiler can warn when a new role is missing here.
  switch (role) {
    case MenuRole::about: return "about";
    case MenuRole::hide: return "hide";
    case MenuRole::quit: return "quit";
    case MenuRole::undo: return "undo";
    case MenuRole::redo: return "redo";
    case MenuRole::cut: return "cut";
    case MenuRole::copy: return "copy";
    case MenuRole::paste: return "paste";
    case MenuRole::select_all: return "select-all";
    case MenuRole::minimize: return "minimize";
    case MenuRole::close_window: return "close-window";
  }
  return "unknown";
}

void collect_ids(const std::vector<MenuItem>& items, std::vector<std::string>& ids) {
  for (const MenuItem& item : items) {
    // Separators and submenus add no id of their own, but the recursion still reaches the items
    // inside a submenu.
    if (item.kind == MenuItem::Kind::custom || item.kind == MenuItem::Kind::predefined)
      ids.push_back(item.id);
    collect_ids(item.items, ids);
  }
}

}  // namespace

Result<Accelerator> Accelerator::parse(std::string_view text) {
  Accelerator acc;
  std::string_view rest = text;
  auto fail = [&](std::string why) { return Error{"accelerator \"" + std::string(text) + "\": " + why}; };
  // Each round takes one modifier off the front. "Ctrl+Shift+Z" sets primary, then shift, and
  // leaves "Z" as the key. "Ctrl++" leaves "+", which is a key, and "Ctrl+" leaves nothing, which
  // fails below.
  while (true) {
    // The key itself may be "+": a "+" at the very end, or right after a separator.
    std::size_t plus = rest.find('+', 1);
    if (plus == std::string_view::npos) break;
    std::string mod = lower(rest.substr(0, plus));
    bool* flag = nullptr;
    if (mod == "cmdorctrl" || mod == "commandorcontrol" || mod == "ctrl" || mod == "control")
      flag = &acc.primary;
    else if (mod == "cmd" || mod == "command" || mod == "super" || mod == "meta")
      flag = &acc.super;
    else if (mod == "shift")
      flag = &acc.shift;
    else if (mod == "alt" || mod == "option")
      flag = &acc.alt;
    if (flag == nullptr) return fail("unknown modifier \"" + std::string(rest.substr(0, plus)) + "\"");
    // Several spellings share a flag, so "Ctrl+CmdOrCtrl+X" also counts as giving a modifier
    // twice.
    if (*flag) return fail("modifier given twice");
    *flag = true;
    rest.remove_prefix(plus + 1);
  }
  if (rest.empty()) return fail("no key");
  if (rest.size() == 1) {
    // The conversion to unsigned char keeps isgraph and tolower defined for bytes above 127.
    unsigned char c = static_cast<unsigned char>(rest[0]);
    if (!std::isgraph(c)) return fail("the key must be a visible character or a key name");
    acc.key = std::string(1, static_cast<char>(std::tolower(c)));
  } else if (is_named_key(rest)) {
    // A named key keeps the spelling it was given, so "F5" stays "F5", whereas a single character
    // is stored in lower case.
    acc.key = std::string(rest);
  } else {
    return fail("unknown key \"" + std::string(rest) + "\"");
  }
  return acc;
}

Result<MenuItem> custom_item(std::string id, std::string label, bool enabled,
                             std::optional<std::string_view> accelerator) {
  if (id.empty()) return Error{"a menu item needs an id"};
  MenuItem item;
  item.kind = MenuItem::Kind::custom;
  item.id = std::move(id);
  item.label = std::move(label);
  item.enabled = enabled;
  // No accelerator is fine, but one that does not parse fails the whole item with the parser's
  // message.
  if (accelerator) {
    Result<Accelerator> parsed = Accelerator::parse(*accelerator);
    if (!parsed.ok()) return parsed.error();
    item.accelerator = std::move(parsed).value();
  }
  return item;
}

MenuItem predefined_item(MenuRole role, std::optional<std::string> label) {
  MenuItem item;
  item.kind = MenuItem::Kind::predefined;
  item.role = role;
  // The id depends on the role alone ("webshell:copy" for copy), so two items of one role in the
  // same menu are refused by validate.
  item.id = "webshell:" + role_name(role);
  // An empty label means that none was given; standard_label has the usual text for a role.
  item.label = label.value_or("");
  return item;
}

MenuItem about_item(AboutInfo info) {
  MenuItem item = predefined_item(MenuRole::about);
  item.about = std::move(info);
  return item;
}

MenuItem separator() {
  // A separator is simply a default MenuItem, so changing the defaults of that type changes what
  // this returns.
  return MenuItem{};
}

Result<MenuItem> submenu(std::string title, std::vector<MenuItem> items) {
  if (title.empty()) return Error{"a submenu needs a title"};
  MenuItem item;
  item.kind = MenuItem::Kind::submenu;
  item.label = std::move(title);
  item.items = std::move(items);
  return item;
}

Status validate(const Menu& menu) {
  for (const MenuItem& top : menu.submenus)
    if (top.kind != MenuItem::Kind::submenu) return Error{"the menu holds only submenus at its top"};
  // Ids must be unique across the whole tree, not just within one submenu, so they are gathered
  // from every level before the comparison. The error names the first id met a second time. An
  // empty menu passes.
  std::vector<std::string> ids;
  collect_ids(menu.submenus, ids);
  std::set<std::string> seen;
  for (const std::string& id : ids)
    if (!seen.insert(id).second) return Error{"two menu items have the id \"" + id + "\""};
  return {};
}

std::string standard_label(MenuRole role, std::string_view app_name) {
  std::string app(app_name);
  switch (role) {
    case MenuRole::about: return "About " + app;
    case MenuRole::hide: return "Hide " + app;
    case MenuRole::quit: return "Quit " + app;
    case MenuRole::undo: return "Undo";
    case MenuRole::redo: return "Redo";
    case MenuRole::cut: return "Cut";
    case MenuRole::copy: return "Copy";
    case MenuRole::paste: return "Paste";
    case MenuRole::select_all: return "Select All";
    case MenuRole::minimize: return "Minimize";
    case MenuRole::close_window: return "Close Window";
  }
  // Reached only by a value outside the listed roles, which gets an empty label.
  return {};
}

std::optional<Accelerator> standard_accelerator(MenuRole role) {
  auto primary = [](std::string key, bool shift = false) {
    // The values are matched to the fields by position, so reordering the members of Accelerator
    // would silently change these shortcuts.
    return Accelerator{true, shift, false, false, std::move(key)};
  };
  switch (role) {
    case MenuRole::about: return std::nullopt;
    case MenuRole::hide: return primary("h");
    case MenuRole::quit: return primary("q");
    case MenuRole::undo: return primary("z");
    // Redo shares its key with undo, and only shift tells the two apart.
    case MenuRole::redo: return primary("z", true);
    case MenuRole::cut: return primary("x");
    case MenuRole::copy: return primary("c");
    case MenuRole::paste: return primary("v");
    case MenuRole::select_all: return primary("a");
    case MenuRole::minimize: return primary("m");
    case MenuRole::close_window: return primary("w");
  }
  return std::nullopt;
}

}  // namespace webshell
