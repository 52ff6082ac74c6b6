#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/image_commands.hpp"
#include "services/resource_table.hpp"
#include "webshell/menu.hpp"

namespace webshell::detail {

// A menu, submenu or item the page made. Items inside a menu are shared with it: closing
// an item's id leaves it in the menus that hold it.
struct PageMenuEntry final : Resource {
  enum class Kind { menu, submenu, item, check, icon, predefined };

  Kind kind = Kind::item;
  ResourceId rid = 0;
  std::string id;  // what activations carry
  std::string text;
  bool enabled = true;
  bool checked = false;                               // check items only
  std::optional<Accelerator> accelerator;             // items, check and icon items
  std::shared_ptr<const PageImage> icon;              // icon items only
  std::optional<MenuRole> role;                       // predefined items; none for a separator
  std::vector<std::shared_ptr<PageMenuEntry>> items;  // menus and submenus

  bool is_container() const { return kind == Kind::menu || kind == Kind::submenu; }
  // Whether `other` is this entry or lies anywhere below it.
  bool holds(const PageMenuEntry& other) const;
  // The first entry with this id, depth first, below this one.
  std::shared_ptr<PageMenuEntry> find(std::string_view item_id) const;
};

// The wire names of the kinds: "Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined".
const char* kind_name(PageMenuEntry::Kind kind);
std::optional<PageMenuEntry::Kind> kind_from_name(std::string_view name);

// The wire names of the predefined items: "Separator", "About", "Hide", "Quit", "Undo", "Redo",
// "Cut", "Copy", "Paste", "SelectAll", "Minimize", "CloseWindow"; nullopt inside is a separator.
std::optional<std::optional<MenuRole>> predefined_from_name(std::string_view name);

// The items of a page menu or submenu in the shell's menu model. Fails where the model
// does (a submenu without a title).
Result<std::vector<MenuItem>> to_menu_items(const PageMenuEntry& container);

}  // namespace webshell::detail
