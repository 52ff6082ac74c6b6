/*
 * Puts a modal message dialog over a window and tracks it in one pointer, which is null whenever
 * no question is up. Asking closes the earlier question first, and closing disconnects the
 * caller's handlers, found by the data they were connected with, before the dialog is destroyed.
 */
#include "gtk/window/question_dialog.hpp"

namespace webshell::gtk {

// GTK 4.8 has no newer dialog object; the message dialog is still the toolkit's own.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void QuestionDialog::ask(GtkWindow* window, const QuestionWording& words, GCallback on_response,
                         GCallback on_close_request, gpointer data) {
  close();
  GtkWidget* dialog = gtk_message_dialog_new(
      window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), words.kind,
      GTK_BUTTONS_NONE, "%s", words.title);
  gtk_window_set_title(GTK_WINDOW(dialog), words.title);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", words.text);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), words.first_label, words.first, words.second_label, words.second,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), words.second);
  if (!words.closable) gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
  g_signal_connect(dialog, "response", on_response, data);
  if (on_close_request != nullptr) g_signal_connect(dialog, "close-request", on_close_request, data);
  dialog_ = dialog;
  data_ = data;
  // If the dialog goes with its window, this nulls dialog_, so a later close() or present() does
  // nothing instead of touching a freed widget.
  g_object_add_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer*>(&dialog_));
  gtk_window_present(GTK_WINDOW(dialog));
}
G_GNUC_END_IGNORE_DEPRECATIONS

void QuestionDialog::close() {
  if (dialog_ == nullptr) return;
  GtkWidget* dialog = dialog_;
  // Removed while dialog_ still names the object, since the registration is for this pair of
  // object and pointer address.
  g_object_remove_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer*>(&dialog_));
  dialog_ = nullptr;
  g_signal_handlers_disconnect_by_data(dialog, data_);
  gtk_window_destroy(GTK_WINDOW(dialog));
}

void QuestionDialog::present() {
  if (dialog_ != nullptr) gtk_window_present(GTK_WINDOW(dialog_));
}

}  // namespace webshell::gtk
