// The engine's floor for page-to-native calls: a bare window with one web view whose page
// calls a script-message handler that answers at once, with no permission check, no
// private world and no JSON. bridge_bench.py runs it beside the shell on the same page.
//
//   bridge-floor <url>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace {

// Answers every message with the same short text, as the shell answers a trivial call (and
// refuses a flooding frame's message) with a short one.
gboolean answer(WebKitUserContentManager* /*manager*/, JSCValue* value, WebKitScriptMessageReply* reply,
                gpointer /*data*/) {
  JSCValue* text = jsc_value_new_string(jsc_value_get_context(value), "linux");
  webkit_script_message_reply_return_value(reply, text);
  g_object_unref(text);
  return TRUE;
}

void activate(GtkApplication* app, gpointer url) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 820);
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(manager, "script-message-with-reply-received::floor", G_CALLBACK(answer), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "floor", nullptr);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, static_cast<const char*>(url));
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: bridge-floor <url>\n");
    return 2;
  }
  GtkApplication* app = gtk_application_new("com.velq.bridge-floor", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), argv[1]);
  char* args[] = {argv[0], nullptr};
  int status = g_application_run(G_APPLICATION(app), 1, args);
  g_object_unref(app);
  return status;
}
