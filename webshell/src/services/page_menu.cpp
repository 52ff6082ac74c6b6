/*
 * Keeps the trees of menus a page builds and copies them into the shell's menu model. A menu owns
 * its items through shared pointers, while each item points back to its menu with a plain pointer,
 * so insert, remove and the destructor change both sides together. Upward walks follow the back
 * pointers and downward walks the item lists. The checks in insert, made before it moves anything,
 * keep both kinds of walk finite and short. to_menu_items and to_menu_item call each other to
 * convert a tree level by level.
 */
#include "services/page_menu.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace webshell::detail {
namespace {

using Kind = PageMenuEntry::Kind;

constexpr std::array<std::pair<Kind, std::string_view>, 6> KINDS{{
    {Kind::menu, "Menu"},
    {Kind::submenu, "Submenu"},
    {Kind::item, "MenuItem"},
    {Kind::check, "Check"},
    {Kind::icon, "Icon"},
    {Kind::predefined, "Predefined"},
}};

// A separator has no role, so it is not listed here; predefined_from_name answers for it before it
// searches this table.
constexpr std::array<std::pair<std::string_view, MenuRole>, 11> ROLES{{
    {"About", MenuRole::about},
    {"Hide", MenuRole::hide},
    {"Quit", MenuRole::quit},
    {"Undo", MenuRole::undo},
    {"Redo", MenuRole::redo},
    {"Cut", MenuRole::cut},
    {"Copy", MenuRole::copy},
    {"Paste", MenuRole::paste},
    {"SelectAll", MenuRole::select_all},
    {"Minimize", MenuRole::minimize},
    {"CloseWindow", MenuRole::close_window},
}};

// Converts one entry, going down through to_menu_items for a menu. An error anywhere below is
// handed up unchanged, so a caller gets the whole tree or none of it.
Result<MenuItem> to_menu_item(const PageMenuEntry& entry) {
  switch (entry.kind) {
    case Kind::menu:
    case Kind::submenu: {
      Result<std::vector<MenuItem>> children = to_menu_items(entry);
      if (!children.ok()) return children.error();
      Result<MenuItem> sub = submenu(entry.text(), std::move(children).value());
      if (sub.ok()) sub.value().enabled = entry.enabled;
      return sub;
    }
    case Kind::predefined: {
      // Without a role the entry is a separator, and its text and enabled flag are not passed on.
      if (!entry.role) return separator();
      // An empty text is passed as no label at all, not as an empty label.
      MenuItem item = predefined_item(
          *entry.role, entry.text().empty() ? std::nullopt : std::optional<std::string>(entry.text()));
      item.enabled = entry.enabled;
      return item;
    }
    case Kind::item:
    case Kind::check:
    case Kind::icon: {
      MenuItem item;
      item.kind = MenuItem::Kind::custom;
      item.id = entry.id;
      item.label = entry.text();
      item.enabled = entry.enabled;
      item.accelerator = entry.accelerator;
      // Only a check item sets this; the other kinds keep the model's default.
      if (entry.kind == Kind::check) item.checked = entry.checked;
      return item;
    }
  }
  return Error{"unknown menu entry"};
}

}  // namespace

namespace {

// What an entry takes: itself, its text, and its id counted at the longest a page may give.
std::size_t room_for(std::string_view text) {
  // With the id counted at its limit from the start, giving the entry its id later needs no new
  // count.
  return sizeof(PageMenuEntry) + MAX_NAME_BYTES + text.size();
}

}  // namespace

// The members are initialised in the order they are declared, so text_ already has its text when
// room_for reads it for hold_. When take throws, no entry comes to exist.
PageMenuEntry::PageMenuEntry(Kind of_kind, std::string text, KeptBytes& kept, const std::string& owner)
    : kind(of_kind), text_(std::move(text)), hold_(kept.take(owner, room_for(text_))) {}

// The budget is asked first because only that step may refuse; text_ is still untouched then.
void PageMenuEntry::set_text(std::string text) {
  hold_->resize(room_for(text));
  text_ = std::move(text);
}

// Items may outlive their menu, as the page can hold them by id. Their back pointers must be
// cleared or later upward walks would follow a dead menu.
PageMenuEntry::~PageMenuEntry() {
  for (const auto& item : items_)
    if (item->parent_ == this) item->parent_ = nullptr;
}

namespace {

// The levels of menus from `entry` down: 0 for an item, 1 for a menu of items.
std::size_t depth_below(const PageMenuEntry& entry) {
  // An empty menu still counts as one level. For a submenu holding a submenu of items, the items
  // give 0, the inner one 1 and the outer one 2.
  if (!entry.is_container()) return 0;
  std::size_t deepest = 0;
  for (const auto& item : entry.items()) deepest = std::max(deepest, depth_below(*item));
  return deepest + 1;
}

// `entry` and everything below it.
std::size_t size_of(const PageMenuEntry& entry) {
  // The entry counts itself, so a menu of three plain items gives 4.
  std::size_t size = 1;
  for (const auto& item : entry.items()) size += size_of(*item);
  return size;
}

const PageMenuEntry& top_of(const PageMenuEntry& entry) {
  const PageMenuEntry* top = &entry;
  while (top->parent() != nullptr) top = top->parent();
  return *top;
}

}  // namespace

// Menus are trees, so looking up from `other` is short and finds every holder.
bool PageMenuEntry::holds(const PageMenuEntry& other) const {
  // The walk starts at `other` itself, so an entry holds itself; insert needs this to refuse a
  // menu put directly into itself.
  for (const PageMenuEntry* up = &other; up != nullptr; up = up->parent_)
    if (up == this) return true;
  return false;
}

// An item is compared before anything below it, so with duplicate ids the earlier one wins. The
// entry's own id is not looked at.
std::shared_ptr<PageMenuEntry> PageMenuEntry::find(std::string_view item_id) const {
  for (const auto& item : items_) {
    if (item->id == item_id) return item;
    if (auto below = item->find(item_id)) return below;
  }
  return nullptr;
}

// Works in two passes: the first only checks and may throw, the second takes entries out of their
// old menus. Mixing them would leave some entries moved when a later one is refused.
void PageMenuEntry::insert(std::size_t position, const std::vector<std::shared_ptr<PageMenuEntry>>& entries) {
  const PageMenuEntry& top = top_of(*this);
  std::size_t levels_above = 0;
  for (const PageMenuEntry* up = parent_; up != nullptr; up = up->parent_) ++levels_above;
  // The top menu itself is not counted against MAX_MENU_ENTRIES.
  std::size_t entries_after = size_of(top) - 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PageMenuEntry& entry = *entries[i];
    if (entry.kind == Kind::menu)
      throw std::invalid_argument("a Menu cannot go inside another; use a Submenu");
    for (std::size_t j = 0; j < i; ++j)
      if (entries[j].get() == &entry) throw std::invalid_argument("an item cannot go into a menu twice");
    // A menu inside itself would be drawn forever and never freed.
    if (entry.holds(*this)) throw std::invalid_argument("a menu cannot hold itself");
    // The 1 stands for this menu. With 15 menus above it an item still fits (15 + 1 + 0 = 16), but
    // even an empty submenu does not (17).
    if (levels_above + 1 + depth_below(entry) > MAX_MENU_DEPTH)
      throw std::invalid_argument("menus cannot nest more than " + std::to_string(MAX_MENU_DEPTH) + " deep");
    // An entry moved within the same menu adds nothing to it.
    if (&top_of(entry) != &top) entries_after += size_of(entry);
    if (entries_after > MAX_MENU_ENTRIES)
      throw std::invalid_argument("a menu cannot hold more than " + std::to_string(MAX_MENU_ENTRIES) +
                                  " entries in all");
  }
  for (const auto& entry : entries) {
    if (entry->parent_ == nullptr) continue;
    auto& siblings = entry->parent_->items_;
    auto at = std::find(siblings.begin(), siblings.end(), entry);
    // Taking out an earlier sibling shifts the rest down by one. Moving a to position 2 in [a, b,
    // c] leaves [b, c] and position 1, which gives [b, a, c]: still just before c.
    if (entry->parent_ == this && at - siblings.begin() < static_cast<std::ptrdiff_t>(position)) --position;
    // The entry survives this, since `entries` shares its ownership.
    siblings.erase(at);
  }
  // Done after the removals, which may have shortened this very list.
  position = std::min(position, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), entries.begin(), entries.end());
  for (const auto& entry : entries) entry->parent_ = this;
}

// The back pointer is cleared while the item surely exists: erasing may drop its last owner, and
// `entry` must not be used after that.
bool PageMenuEntry::remove(const PageMenuEntry& entry) {
  auto at =
      std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item.get() == &entry; });
  if (at == items_.end()) return false;
  (*at)->parent_ = nullptr;
  items_.erase(at);
  return true;
}

// The names are views of string literals, so data() ends in a null character and stays valid for
// the whole run.
const char* kind_name(Kind kind) {
  for (const auto& [k, name] : KINDS)
    if (k == kind) return name.data();
  return "";
}

std::optional<Kind> kind_from_name(std::string_view name) {
  for (const auto& [k, n] : KINDS)
    if (n == name) return k;
  return std::nullopt;
}

// The role is cleared first, so neither a separator nor an unknown name leaves the caller with an
// old one.
bool predefined_from_name(std::string_view name, std::optional<MenuRole>& role) {
  role.reset();
  if (name == "Separator") return true;
  for (const auto& [n, r] : ROLES) {
    if (n == name) {
      role = r;
      return true;
    }
  }
  return false;
}

Result<std::vector<MenuItem>> to_menu_items(const PageMenuEntry& container) {
  std::vector<MenuItem> items;
  for (const auto& entry : container.items()) {
    Result<MenuItem> item = to_menu_item(*entry);
    if (!item.ok()) return item.error();
    items.push_back(std::move(item).value());
  }
  return items;
}

}  // namespace webshell::detail
