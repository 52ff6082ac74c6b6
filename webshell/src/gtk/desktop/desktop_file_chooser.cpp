#include <gtk/gtk.h>

#include <memory>

#include "gtk/desktop/desktop_services.hpp"
#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

using Done = std::function<void(std::optional<std::vector<std::string>>)>;

GtkWindow* active_window() {
  GApplication* app = g_application_get_default();
  return app != nullptr ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
}

// The native chooser goes through the desktop portal when one runs, and is the toolkit's
// own dialog otherwise. GTK 4.8 has no newer file dialog object.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<Done> done = Box<Done>::take(data);
  std::optional<std::vector<std::string>> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    chosen.emplace();
    ObjectRef<GListModel> files = adopt(gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog)));
    for (guint i = 0; i < g_list_model_get_n_items(files.get()); ++i) {
      ObjectRef<GFile> file = adopt(static_cast<GFile*>(g_list_model_get_item(files.get(), i)));
      if (OwnedString path(g_file_get_path(file.get())); path) chosen->emplace_back(path.get());
    }
  }
  {
    // The reference choose_files made ends with the dialog, before the answer goes out.
    ObjectRef<GtkNativeDialog> made = adopt(dialog);
    gtk_native_dialog_destroy(dialog);
  }
  (*done)(std::move(chosen));
}

}  // namespace

void choose_files(const OpenDialog& request, Done done) {
  // Ours until the response, which lets go of it.
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      request.title.c_str(), active_window(),
      request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple ? TRUE : FALSE);
  if (request.default_path) {
    ObjectRef<GFile> folder = adopt(g_file_new_for_path(request.default_path->c_str()));
    gtk_file_chooser_set_current_folder(chooser, folder.get(), nullptr);  // a missing folder is no error
  }
  for (const OpenDialog::Filter& f : request.filters) {
    ObjectRef<GtkFileFilter> filter = adopt(gtk_file_filter_new());
    gtk_file_filter_set_name(filter.get(), f.name.c_str());
    for (const std::string& extension : f.extensions)
      gtk_file_filter_add_suffix(filter.get(), extension.c_str());
    gtk_file_chooser_add_filter(chooser, filter.get());
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), Box<Done>::make(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace webshell::gtk
