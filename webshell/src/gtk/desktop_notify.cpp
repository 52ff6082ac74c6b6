/*
 * Sends one Notify call over the session bus and reports the outcome through `done`, which runs
 * once: later, from the caller's main context, when a reply or an error comes, or before
 * show_notification returns when there is no bus. Until then the callback lives on the heap, and
 * the path that ends the call frees it.
 */
#include <gio/gio.h>

#include <memory>

#include "platform/desktop.hpp"

namespace webshell::platform {

// The freedesktop.org notification service on the session bus: what every Linux desktop
// (and its portal) shows notifications through.
void show_notification(const Notification& n, std::function<void(Status)> done) {
  auto* callback = new std::function<void(Status)>(std::move(done));
  auto finish = [](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::function<void(Status)>> owned(static_cast<std::function<void(Status)>*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply != nullptr) {
      g_variant_unref(reply);
      (*owned)(Status{});
      return;
    }
    std::string message = error->message;
    g_error_free(error);
    (*owned)(Error{"the notification could not be shown: " + message});
  };

  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::unique_ptr<std::function<void(Status)>> owned(callback);
    std::string message = error->message;
    g_error_free(error);
    (*owned)(Error{"the notification could not be shown: " + message});
    return;
  }
  // Both builders stay empty, so the notification has no actions or hints; g_variant_new consumes
  // them, so neither needs clearing.
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // Id 0 replaces no earlier notification, and -1 leaves the expiry to the service. Without a
  // reply in 5000 ms, `finish` gets an error.
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susssasa{sv}i)", n.app_name.c_str(), 0u, n.icon.c_str(),
                                       n.title.c_str(), n.body.c_str(), &actions, &hints, -1),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, finish, callback);
  // The pending call holds its own reference to the connection.
  g_object_unref(bus);
}

}  // namespace webshell::platform
