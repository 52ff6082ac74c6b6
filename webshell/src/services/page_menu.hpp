#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/image_commands.hpp"
#include "services/resource_table.hpp"
#include "webshell/app/menu.hpp"
#include "webshell/base/page_bounds.hpp"

namespace webshell::detail {

// A menu, submenu or item the page made. Like a native menu item, an entry is inside one
// menu at a time: putting it into another takes it out of the first, so the page's menus
// are trees. Closing an item's id leaves it in the menu that holds it.
//
// Each entry counts against the budget of the document that made it, for as long as it lives:
// an entry whose id the page closed lives on in its menu, so the number of open objects
// alone does not bound how many entries a page keeps.
struct PageMenuEntry final : Resource {
  enum class Kind { menu, submenu, item, check, icon, predefined };

  // Takes the entry's room from `owner`'s budget in `kept` first: throws std::runtime_error
  // past it.
  PageMenuEntry(Kind of_kind, std::string text, KeptBytes& kept, const std::string& owner);
  PageMenuEntry(const PageMenuEntry&) = delete;
  PageMenuEntry& operator=(const PageMenuEntry&) = delete;
  // Its items are in no menu any more.
  ~PageMenuEntry() override;

  Kind kind;
  ResourceId rid = 0;
  std::string id;  // what activations carry; at most MAX_NAME_BYTES from a page
  bool enabled = true;
  bool checked = false;                    // check items only
  std::optional<Accelerator> accelerator;  // items, check and icon items
  std::shared_ptr<const PageImage> icon;   // icon items only
  std::optional<MenuRole> role;            // predefined items; none for a separator

  const std::string& text() const { return text_; }
  // Throws std::runtime_error, keeping the text it had, when the new one would pass the budget.
  void set_text(std::string text);

  bool is_container() const { return kind == Kind::menu || kind == Kind::submenu; }
  // The entries of a menu or submenu, in order.
  const std::vector<std::shared_ptr<PageMenuEntry>>& items() const { return items_; }
  // The menu or submenu that holds this entry, if any.
  const PageMenuEntry* parent() const { return parent_; }
  // Whether `other` is this entry or lies anywhere below it.
  bool holds(const PageMenuEntry& other) const;
  // The first entry with this id, depth first, below this one.
  std::shared_ptr<PageMenuEntry> find(std::string_view item_id) const;

  // Puts `entries` in at `position` (or at the end), taking each out of the menu it was in.
  // Throws std::invalid_argument, changing nothing, for a Menu among them, an entry twice, an
  // entry that holds this one, or when the tree this entry is in would outgrow the bounds.
  void insert(std::size_t position, const std::vector<std::shared_ptr<PageMenuEntry>>& entries);
  // Takes the entry out; false when it is not one of this entry's items.
  bool remove(const PageMenuEntry& entry);

 private:
  std::string text_;
  std::unique_ptr<KeptBytes::Hold> hold_;              // the entry's room in its maker's budget
  std::vector<std::shared_ptr<PageMenuEntry>> items_;  // menus and submenus
  PageMenuEntry* parent_ = nullptr;
};

// The wire names of the kinds: "Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined".
const char* kind_name(PageMenuEntry::Kind kind);
std::optional<PageMenuEntry::Kind> kind_from_name(std::string_view name);

// The wire names of the predefined items: "Separator", "About", "Hide", "Quit", "Undo", "Redo",
// "Cut", "Copy", "Paste", "SelectAll", "Minimize", "CloseWindow". False for any other name;
// otherwise `role` is the item's role, or nothing for a separator.
bool predefined_from_name(std::string_view name, std::optional<MenuRole>& role);

// The items of a page menu or submenu in the shell's menu model. Fails where the model
// does (a submenu without a title).
Result<std::vector<MenuItem>> to_menu_items(const PageMenuEntry& container);

}  // namespace webshell::detail
