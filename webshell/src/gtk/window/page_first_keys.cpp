#include "gtk/window/page_first_keys.hpp"

namespace webshell::gtk {

void run_menu_keys_after_page(GtkWindow* window, GListModel* shortcuts) {
  // The web view takes every key and hands it on only once the page has answered that it
  // did not cancel the keydown. Handed-on keys bubble up to the window, where this
  // controller runs last.
  GtkEventController* controller = gtk_shortcut_controller_new_for_model(shortcuts);
  gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_BUBBLE);
  gtk_widget_add_controller(GTK_WIDGET(window), controller);
}

void run_window_keys_after_page(GtkWindow* window, std::initializer_list<WindowKey> keys, gpointer data) {
  GtkEventController* controller = gtk_shortcut_controller_new();
  gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_BUBBLE);
  for (const WindowKey& key : keys)
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(controller),
        gtk_shortcut_new(gtk_shortcut_trigger_parse_string(key.trigger),
                         gtk_callback_action_new(key.action, data, nullptr)));
  gtk_widget_add_controller(GTK_WIDGET(window), controller);
}

}  // namespace webshell::gtk
