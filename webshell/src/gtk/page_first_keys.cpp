#include "page_first_keys.hpp"

namespace webshell::gtk {

void run_menu_keys_after_page(GtkWindow* window, GListModel* shortcuts) {
  // The web view takes every key and hands it on only once the page has answered that it
  // did not cancel the keydown. Handed-on keys bubble up to the window, where this
  // controller runs last.
  GtkEventController* controller = gtk_shortcut_controller_new_for_model(shortcuts);
  gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_BUBBLE);
  gtk_widget_add_controller(GTK_WIDGET(window), controller);
}

}  // namespace webshell::gtk
