#include "services/page_menu.hpp"

#include <array>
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

Result<MenuItem> to_menu_item(const PageMenuEntry& entry) {
  switch (entry.kind) {
    case Kind::menu:
    case Kind::submenu: {
      Result<std::vector<MenuItem>> children = to_menu_items(entry);
      if (!children.ok()) return children.error();
      Result<MenuItem> sub = submenu(entry.text, std::move(children).value());
      if (sub.ok()) sub.value().enabled = entry.enabled;
      return sub;
    }
    case Kind::predefined: {
      if (!entry.role) return separator();
      MenuItem item = predefined_item(
          *entry.role, entry.text.empty() ? std::nullopt : std::optional<std::string>(entry.text));
      item.enabled = entry.enabled;
      return item;
    }
    case Kind::item:
    case Kind::check:
    case Kind::icon: {
      MenuItem item;
      item.kind = MenuItem::Kind::custom;
      item.id = entry.id;
      item.label = entry.text;
      item.enabled = entry.enabled;
      item.accelerator = entry.accelerator;
      if (entry.kind == Kind::check) item.checked = entry.checked;
      return item;
    }
  }
  return Error{"unknown menu entry"};
}

}  // namespace

bool PageMenuEntry::holds(const PageMenuEntry& other) const {
  if (this == &other) return true;
  for (const auto& item : items)
    if (item->holds(other)) return true;
  return false;
}

std::shared_ptr<PageMenuEntry> PageMenuEntry::find(std::string_view item_id) const {
  for (const auto& item : items) {
    if (item->id == item_id) return item;
    if (auto below = item->find(item_id)) return below;
  }
  return nullptr;
}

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

std::optional<std::optional<MenuRole>> predefined_from_name(std::string_view name) {
  if (name == "Separator") return std::optional<MenuRole>();
  for (const auto& [n, role] : ROLES)
    if (n == name) return std::optional<MenuRole>(role);
  return std::nullopt;
}

Result<std::vector<MenuItem>> to_menu_items(const PageMenuEntry& container) {
  std::vector<MenuItem> items;
  for (const auto& entry : container.items) {
    Result<MenuItem> item = to_menu_item(*entry);
    if (!item.ok()) return item.error();
    items.push_back(std::move(item).value());
  }
  return items;
}

}  // namespace webshell::detail
