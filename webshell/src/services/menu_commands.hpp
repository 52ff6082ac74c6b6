#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "services/page_menu.hpp"
#include "services/resource_table.hpp"
#include "webshell/app/app_handle.hpp"
#include "webshell/app/commands.hpp"

namespace webshell::detail {

// The event a page hears when one of its own menu items is chosen, with the item's id.
inline constexpr std::string_view PAGE_MENU_EVENT = "webshell://menu-event";

// Somewhere else the page's menus are shown (the tray icons): it finds the items chosen
// there and shows menus again after the page changed them.
class MenuSite {
 public:
  virtual std::shared_ptr<PageMenuEntry> find(std::string_view item_id) const = 0;
  virtual void refresh() = 0;

 protected:
  ~MenuSite() = default;
};

// The menu service: menus and items the page makes, as resources, and what it installs
// or pops up. Main thread only.
class PageMenus {
 public:
  // `install` makes a menu the application menu without forgetting the page's.
  using Install = std::function<Status(const Menu&)>;

  PageMenus(ResourceTable& resources, Install install)
      : resources_(resources), install_(std::move(install)) {}

  void add_commands(CommandRegistry& commands);

  // Where else menus are shown; it outlives this.
  void show_elsewhere(MenuSite& site) { site_ = &site; }

  // The program installed a menu of its own: the page's is no longer shown.
  void forget_installed() { installed_.reset(); }

  // The document `token` has gone. True when the application menu was one it installed, which
  // is no longer the page's: the program's own menu must be shown again.
  bool document_gone(std::string_view token);

  // An item was chosen. If the page made it, a check item flips, and the page hears of it.
  void activated(const AppHandle& app, std::string_view id);

 private:
  std::shared_ptr<PageMenuEntry> entry(const nlohmann::json& args, const char* name = "rid") const;
  std::shared_ptr<PageMenuEntry> container(const nlohmann::json& args) const;
  void add_items(const nlohmann::json& args, std::optional<std::size_t> position);
  // The entries named by the member "items" (a list of ids).
  std::vector<std::shared_ptr<PageMenuEntry>> items_of(const nlohmann::json& object) const;
  // `owner`: the token of the calling document, which the new objects belong to.
  nlohmann::json create(const nlohmann::json& args, const std::string& owner);
  nlohmann::json create_default(const AppHandle& app, const std::string& owner);
  // {"rid", "kind", "id"}. An entry with no open id (inside a menu, or closed by the page
  // while a menu keeps it) gets a new one, which the page closes like any other.
  nlohmann::json describe(const std::shared_ptr<PageMenuEntry>& entry, const std::string& owner);
  // `installer`: the token of the document that asked for it.
  Status install(const std::shared_ptr<PageMenuEntry>& menu, std::string installer);
  // After a change: the installed menu shows it. Throws when it cannot be installed.
  void refresh();

  ResourceTable& resources_;
  Install install_;
  std::shared_ptr<PageMenuEntry> installed_;  // the page's menu shown as the application menu
  std::string installed_by_;                  // the token of the document that installed it
  std::shared_ptr<PageMenuEntry> popped_up_;  // the page's last popup menu
  MenuSite* site_ = nullptr;
};

}  // namespace webshell::detail
