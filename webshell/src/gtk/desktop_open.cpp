/*
 * Asks the desktop to open a URI in its default application without blocking, and passes success
 * or GLib's error text to `done`.
 */
#include <gio/gio.h>

#include <memory>

#include "desktop_services.hpp"

namespace webshell::gtk {

void open_with_default_handler(const std::string& uri, std::function<void(Status)> done) {
  auto* callback = new std::function<void(Status)>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject* /*source*/, GAsyncResult* result, gpointer data) {
        // GLib carried the callback as a bare pointer; owning it here frees it on both returns,
        // after it has run.
        std::unique_ptr<std::function<void(Status)>> owned(static_cast<std::function<void(Status)>*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          (*owned)(Status{});
          return;
        }
        std::string message = error->message;
        g_error_free(error);
        (*owned)(Error{message});
      },
      callback);
}

}  // namespace webshell::gtk
