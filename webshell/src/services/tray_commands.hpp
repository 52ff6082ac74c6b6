#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/menu_commands.hpp"
#include "services/page_menu.hpp"
#include "services/resource_table.hpp"
#include "webshell/app/app_handle.hpp"
#include "webshell/app/commands.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::detail {

// The event a page hears when one of its tray icons is clicked. The payload is
// {"id": the tray's id, "rid": its resource id, "type": "Activate" | "SecondaryActivate" |
// "ContextMenu", "position": {"x", "y"}} with the screen position the status area reports.
inline constexpr std::string_view PAGE_TRAY_EVENT = "webshell://tray-event";

// A tray icon the page made. While it lives, its icon is in the status area; closing its
// id takes it away.
struct PageTray final : Resource {
  ResourceId rid = 0;
  StatusItemState state;
  std::shared_ptr<PageMenuEntry> menu;  // what state.menu was made from
  std::unique_ptr<StatusItem> shown;    // the status area's icon; set once it took it
};

// The tray service: "plugin:tray|...". Main thread only.
class PageTrays final : public MenuSite {
 public:
  // `create` puts an icon into the status area (the backend's); `emit` tells the pages.
  using Create = std::function<void(const StatusItemState&, StatusItemClicked, StatusItemReady)>;
  using Emit = std::function<void(std::string_view event, const nlohmann::json& payload)>;

  PageTrays(ResourceTable& resources, Create create, Emit emit)
      : resources_(resources), create_(std::move(create)), emit_(std::move(emit)) {}

  void add_commands(CommandRegistry& commands);

  // MenuSite: the menus of the open tray icons.
  std::shared_ptr<PageMenuEntry> find(std::string_view item_id) const override;
  void refresh() override;

 private:
  void create(const Invocation& inv, Reply reply);
  std::shared_ptr<PageTray> tray(const nlohmann::json& args) const;
  std::shared_ptr<PageTray> by_id(std::string_view id) const;
  std::vector<std::shared_ptr<PageTray>> open_trays() const;
  // Sets the tray's menu from a menu resource, or none for null.
  void set_menu(PageTray& tray, const nlohmann::json& menu) const;
  void set_icon(PageTray& tray, const nlohmann::json& icon) const;

  ResourceTable& resources_;
  Create create_;
  Emit emit_;
  // Every tray made; those whose ids the page closed are gone from the status area.
  std::vector<std::weak_ptr<PageTray>> trays_;
  // Ids asked for by calls of "new" still waiting for the status area.
  std::vector<std::string> pending_ids_;
};

}  // namespace webshell::detail
