/*
 * Builds the whole menu as a value before handing it to the application, so a failure in any part
 * returns before set_menu is called. The custom item and the submenus come back as Results, each
 * checked before its value is moved into the level above. The Settings item carries
 * SETTINGS_ITEM_ID, the id handle_menu_event compares with, so both must keep using that constant.
 */
#include "app_menu.hpp"

#include "menu_events.hpp"

namespace orvantis {

using webshell::MenuRole;
using webshell::predefined_item;
using webshell::separator;

webshell::Result<webshell::Menu> app_menu() {
  // The accelerator text is parsed here: CmdOrCtrl becomes the primary flag and "," the key.
  auto settings = webshell::custom_item(std::string(SETTINGS_ITEM_ID), "Settings…", true, "CmdOrCtrl+,");
  if (!settings.ok()) return settings.error();

  // The about dialog gets no details of the shell's own: the package information fills it.
  auto app = webshell::submenu(
      "Orvantis", {webshell::about_item({}), separator(), std::move(settings).value(), separator(),
                   predefined_item(MenuRole::hide), separator(), predefined_item(MenuRole::quit)});
  if (!app.ok()) return app.error();

  auto edit =
      webshell::submenu("Edit", {predefined_item(MenuRole::undo), predefined_item(MenuRole::redo),
                                 separator(), predefined_item(MenuRole::cut), predefined_item(MenuRole::copy),
                                 predefined_item(MenuRole::paste), predefined_item(MenuRole::select_all)});
  if (!edit.ok()) return edit.error();

  auto window = webshell::submenu("Window", {predefined_item(MenuRole::minimize),
                                             predefined_item(MenuRole::close_window, "Close Window")});
  if (!window.ok()) return window.error();

  return webshell::Menu{{std::move(app).value(), std::move(edit).value(), std::move(window).value()}};
}

webshell::Status build_app_menu(const webshell::AppHandle& app) {
  webshell::Result<webshell::Menu> menu = app_menu();
  if (!menu.ok()) return menu.error();
  return app.set_menu(std::move(menu).value());
}

}  // namespace orvantis
