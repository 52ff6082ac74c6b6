#pragma once

#include <gtk/gtk.h>

#include <initializer_list>

namespace webshell::gtk {

// Runs the menu's accelerators (`shortcuts`, GtkShortcut items) in `window` the way a browser
// does: each key goes to the page first, and only a key the page did not cancel runs the
// accelerator. Menu items chosen with the pointer are not affected.
void run_menu_keys_after_page(GtkWindow* window, GListModel* shortcuts);

// A key of the window itself (not of a menu item) and what it does: `trigger` in the toolkit's
// notation, `action` called with the window's data.
struct WindowKey {
  const char* trigger;
  GtkShortcutFunc action;
};

// Runs `keys` in `window` once the page has left them, as run_menu_keys_after_page() does.
void run_window_keys_after_page(GtkWindow* window, std::initializer_list<WindowKey> keys, gpointer data);

}  // namespace webshell::gtk
