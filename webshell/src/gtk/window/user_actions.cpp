/*
 * Keeps a running count of button presses, key presses and touch starts by watching the window's
 * events in the capture phase.
 */
#include "gtk/window/user_actions.hpp"

namespace webshell::gtk {

UserActions::UserActions(GtkWindow* window) : controller_(adopt(gtk_event_controller_legacy_new())) {
  gtk_event_controller_set_propagation_phase(controller_.get(), GTK_PHASE_CAPTURE);
  g_signal_connect(controller_.get(), "event", G_CALLBACK(on_event), this);
  // The window takes over a reference of its own, so controller_ stays valid for the destructor's
  // disconnect whichever side lets go first.
  gtk_widget_add_controller(GTK_WIDGET(window), ref_of(controller_.get()).release());
}

UserActions::~UserActions() {
  g_signal_handlers_disconnect_by_data(controller_.get(), this);
}

gboolean UserActions::on_event(GtkEventControllerLegacy* /*controller*/, GdkEvent* event, gpointer self) {
  switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
    case GDK_KEY_PRESS:
    case GDK_TOUCH_BEGIN: ++static_cast<UserActions*>(self)->count_; break;
    default: break;
  }
  return FALSE;  // seen, never taken
}

}  // namespace webshell::gtk
