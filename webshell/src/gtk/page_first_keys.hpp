#pragma once

#include <gtk/gtk.h>

namespace webshell::gtk {

// Runs the menu's accelerators (`shortcuts`, GtkShortcut items) in `window` the way a browser
// does: each key goes to the page first, and only a key the page did not cancel runs the
// accelerator. Menu items chosen with the pointer are not affected.
void run_menu_keys_after_page(GtkWindow* window, GListModel* shortcuts);

}  // namespace webshell::gtk
