#include <gio/gio.h>

#include <memory>

#include "gtk/desktop/desktop_services.hpp"
#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* PATH = "/org/freedesktop/Notifications";
constexpr int TIMEOUT_MS = 5000;

// Calls `method` on the service; `done` gets the reply, or the error's text.
void call(const char* method, GVariant* parameters, const GVariantType* reply_type,
          std::function<void(GVariant*, const std::string& error)> done) {
  using Done = std::function<void(GVariant*, const std::string&)>;
  OwnedError error;
  ObjectRef<GDBusConnection> bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!bus) {
    // No call takes the floating parameters: they are dropped here.
    sink_variant(parameters);
    return done(nullptr, error.message());
  }
  auto finish = [](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Done> owned = Box<Done>::take(data);
    OwnedError failure;
    OwnedVariant reply =
        adopt_variant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, failure.out()));
    if (!reply) return (*owned)(nullptr, failure.message());
    (*owned)(reply.get(), "");
  };
  g_dbus_connection_call(bus.get(), SERVICE, PATH, SERVICE, method, parameters, reply_type,
                         G_DBUS_CALL_FLAGS_NONE, TIMEOUT_MS, nullptr, finish,
                         Box<Done>::make(std::move(done)));
}

std::function<void(const NotificationReport&)>& report_sink() {
  static std::function<void(const NotificationReport&)> sink;
  return sink;
}

void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
               GVariant* parameters, gpointer) {
  NotificationReport report;
  const std::string signal = name;
  if (signal == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &report.id, &action);
    report.action = action;
  } else if (signal == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    report.kind = NotificationReport::Kind::closed;
    g_variant_get(parameters, "(uu)", &report.id, &report.reason);
  } else {
    return;
  }
  if (report_sink()) report_sink()(report);
}

}  // namespace

// The freedesktop.org notification service on the session bus: what every Linux desktop
// (and its portal) shows notifications through. The "default" action makes a click on the
// notification itself a report the page can hear.
void show_notification(const Notification& n, std::function<void(Result<std::uint32_t>)> done) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (n.icon) {
    const Image& icon = *n.icon;
    GVariant* pixels = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, icon.rgba.data(), icon.rgba.size(), 1);
    g_variant_builder_add(
        &hints, "{sv}", "image-data",
        g_variant_new("(iiibii@ay)", static_cast<gint32>(icon.width), static_cast<gint32>(icon.height),
                      static_cast<gint32>(icon.width * 4), TRUE, 8, 4, pixels));
  }
  call("Notify",
       g_variant_new("(susssasa{sv}i)", n.app_name.c_str(), 0u, "", n.title.c_str(), n.body.c_str(), &actions,
                     &hints, -1),
       G_VARIANT_TYPE("(u)"), [done = std::move(done)](GVariant* reply, const std::string& error) {
         if (reply == nullptr) return done(Error{"the notification could not be shown: " + error});
         std::uint32_t id = 0;
         g_variant_get(reply, "(u)", &id);
         done(id);
       });
}

void close_notification(std::uint32_t id, std::function<void(Status)> done) {
  call("CloseNotification", g_variant_new("(u)", id), nullptr,
       [done = std::move(done), id](GVariant* reply, const std::string& error) {
         if (reply == nullptr)
           return done(Error{"the notification " + std::to_string(id) + " could not be closed: " + error});
         done(Status{});
       });
}

bool watch_notifications(std::function<void(const NotificationReport&)> sink) {
  static GDBusConnection* watched = nullptr;
  report_sink() = std::move(sink);
  if (watched != nullptr) return true;
  watched = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (watched == nullptr) return false;
  // Both signals go out to every listener on the bus; the sink picks the shell's own ids. Only
  // the service's own count: any program on the bus can send a signal of that name.
  for (const char* signal : {"ActionInvoked", "NotificationClosed"})
    g_dbus_connection_signal_subscribe(watched, SERVICE, SERVICE, signal, PATH, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_signal, nullptr, nullptr);
  return true;
}

}  // namespace webshell::gtk
