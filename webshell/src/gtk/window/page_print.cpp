#include "gtk/window/page_print.hpp"

#include <gtk/gtkunixprint.h>

#include <string>

#include "platform/download_policy.hpp"

namespace webshell::gtk {
namespace {

// The documents folder, as the desktop names it, when it is there; else home.
std::string print_folder() {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (documents != nullptr && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  return g_get_home_dir();
}

// Escape in the print dialog closes it as a window, and a closed window is destroyed: the
// engine, which destroys its dialog itself once answered, would then destroy it a second
// time. Hidden on close instead, the dialog is answered and destroyed once.
void on_toplevels_changed(GListModel* toplevels, guint position, guint /*removed*/, guint added, gpointer) {
  for (guint i = position; i < position + added; ++i) {
    const ObjectRef<GObject> item = adopt(G_OBJECT(g_list_model_get_item(toplevels, i)));
    if (GTK_IS_PRINT_UNIX_DIALOG(item.get())) gtk_window_set_hide_on_close(GTK_WINDOW(item.get()), TRUE);
  }
}

}  // namespace

PagePrint::PagePrint(GtkWindow* window, WebKitWebView* view, std::string window_label, BackendHost& host,
                     const UserActions& actions)
    : window_(window),
      view_(ref_of(view)),
      window_label_(std::move(window_label)),
      host_(host),
      actions_(actions) {
  g_signal_connect(view_.get(), "print", G_CALLBACK(on_print), this);
}

PagePrint::~PagePrint() {
  *alive_ = false;
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void PagePrint::print() {
  const ObjectRef<WebKitPrintOperation> operation = adopt(webkit_print_operation_new(view_.get()));
  run_dialog(operation.get());
}

gboolean PagePrint::on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
  auto* self = static_cast<PagePrint*>(data);
  const char* top = webkit_web_view_get_uri(view);
  const bool acted = self->actions_.count() > self->answered_;
  if (!self->host_.page_refusal({.what = PageAsk::print,
                                 .window = self->window_label_,
                                 .top = top != nullptr ? top : "",
                                 .user_acted = acted}))
    self->run_dialog(operation);
  return TRUE;  // the engine shows no dialog of its own
}

void PagePrint::run_dialog(WebKitPrintOperation* operation) {
  propose_file(operation);
  const std::shared_ptr<bool> alive = alive_;
  GListModel* toplevels = gtk_window_get_toplevels();
  const gulong watch =
      g_signal_connect(toplevels, "items-changed", G_CALLBACK(on_toplevels_changed), nullptr);
  webkit_print_operation_run_dialog(operation, window_);
  g_signal_handler_disconnect(toplevels, watch);
  if (*alive) answered_ = actions_.count();
}

void PagePrint::propose_file(WebKitPrintOperation* operation) {
  const char* title = webkit_web_view_get_title(view_.get());
  // The page's title is the page's to choose: it becomes one safe file name, never a path.
  const std::string name = detail::download::safe_file_name(
      std::string(title != nullptr && title[0] != '\0' ? title : "page") + ".pdf");
  const OwnedString path(g_build_filename(print_folder().c_str(), name.c_str(), nullptr));
  const OwnedString uri(g_filename_to_uri(path.get(), nullptr, nullptr));
  if (!uri) return;
  GtkPrintSettings* current = webkit_print_operation_get_print_settings(operation);
  const ObjectRef<GtkPrintSettings> settings =
      adopt(current != nullptr ? gtk_print_settings_copy(current) : gtk_print_settings_new());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  webkit_print_operation_set_print_settings(operation, settings.get());
}

}  // namespace webshell::gtk
