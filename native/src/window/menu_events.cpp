#include "menu_events.hpp"

#include "main_window.hpp"

namespace orvantis {

void handle_menu_event(const webshell::AppHandle& app, const webshell::MenuEvent& event) {
  if (event.id != SETTINGS_ITEM_ID) return;
  if (!app.get_window(MAIN_WINDOW_LABEL)) return;
  // Sent to every listener of the name, not to the main window alone; nobody to tell if it fails.
  (void)app.emit(SETTINGS_EVENT, nullptr);
}

}  // namespace orvantis
