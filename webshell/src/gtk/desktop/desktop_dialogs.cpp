/*
 * Shows modal message boxes without waiting for them: the caller's callback travels in a box with
 * the "response" signal and runs from the main loop, after the dialog is destroyed.
 */
#include <gtk/gtk.h>

#include <memory>

#include "gtk/desktop/desktop_services.hpp"
#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

using Answered = std::function<void(bool)>;

GtkWindow* active_window() {
  GApplication* app = g_application_get_default();
  return app != nullptr ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
}

// GTK 4.8 has no newer dialog object; the message dialog is still the toolkit's own.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
GtkWidget* message_dialog(const std::string& title, const std::string& message, GtkButtonsType buttons) {
  // The title and the message go in as arguments of "%s", so a percent sign in them stays plain
  // text.
  GtkWidget* dialog = gtk_message_dialog_new(
      active_window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_OTHER, buttons, "%s", title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
  return dialog;
}

void on_response(GtkDialog* dialog, int response, gpointer data) {
  // Taken out first, so the callback lives on this stack frame while the dialog is destroyed, and
  // is freed on return.
  std::unique_ptr<Answered> done = Box<Answered>::take(data);
  gtk_window_destroy(GTK_WINDOW(dialog));
  (*done)(response == GTK_RESPONSE_OK);
}
G_GNUC_END_IGNORE_DEPRECATIONS

void run(GtkWidget* dialog, Answered done) {
  // The one response takes the box back, as the dialog goes with it.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), Box<Answered>::make(std::move(done)));
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

void show_message(const std::string& title, const std::string& message, std::function<void()> done) {
  // The answer is ignored: `done` runs too when the box is closed without pressing OK.
  run(message_dialog(title, message, GTK_BUTTONS_OK), [done = std::move(done)](bool) { done(); });
}

void ask_confirmation(const std::string& title, const std::string& message, std::function<void(bool)> done) {
  // Only OK yields true; Cancel, or closing the window, yields false.
  run(message_dialog(title, message, GTK_BUTTONS_OK_CANCEL), std::move(done));
}

}  // namespace webshell::gtk
