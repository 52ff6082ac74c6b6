#include "gtk/desktop/desktop_appearance.hpp"

#include <cstring>

#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

constexpr const char* PORTAL = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* SETTINGS = "org.freedesktop.portal.Settings";
constexpr const char* APPEARANCE = "org.freedesktop.appearance";
constexpr const char* COLOR_SCHEME = "color-scheme";
// A portal that is being started by the bus, or a desktop under load, answers late; the
// answer is still taken then. Past this the call is given up and the toolkit's setting stays.
constexpr int READ_TIMEOUT_MS = 5000;
// Read wraps the value in one variant more than ReadOne and the change signal do; deeper
// nesting is no answer of a portal.
constexpr int MOST_WRAPPING = 2;

// Errors that only say there is nothing to read: no portal on this desktop, or one that
// keeps no appearance.
bool nothing_to_read(const GError* error) {
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT))
    return true;
  OwnedString remote(g_dbus_error_get_remote_error(error));
  return remote && std::strcmp(remote.get(), "org.freedesktop.portal.Error.NotFound") == 0;
}

}  // namespace

DesktopAppearance::DesktopAppearance() : cancellable_(adopt(g_cancellable_new())) {
  gboolean dark = FALSE;
  if (GtkSettings* settings = gtk_settings_get_default(); settings != nullptr)
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  toolkit_prefers_dark_ = dark != FALSE;
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), on_bus, this);
}

DesktopAppearance::~DesktopAppearance() {
  // Calls still under way end as cancelled, and their callbacks leave this object alone.
  g_cancellable_cancel(cancellable_.get());
  if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void DesktopAppearance::on_bus(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  OwnedError error;
  ObjectRef<GDBusConnection> bus = adopt(g_bus_get_finish(result, error.out()));
  // Cancelled: the object is gone. Otherwise there is no session bus, and so no portal.
  if (!bus) return;
  auto* self = static_cast<DesktopAppearance*>(data);
  self->bus_ = std::move(bus);
  // Listening starts before the first read, so that no change is lost in between; messages
  // of the portal arrive in the order it sent them, so the last one to arrive holds.
  self->subscription_ = g_dbus_connection_signal_subscribe(
      self->bus_.get(), PORTAL, SETTINGS, "SettingChanged", PORTAL_PATH, APPEARANCE, G_DBUS_SIGNAL_FLAGS_NONE,
      on_setting_changed, self, nullptr);
  self->read("ReadOne");
}

void DesktopAppearance::read(const char* method) {
  g_dbus_connection_call(bus_.get(), PORTAL, PORTAL_PATH, SETTINGS, method,
                         g_variant_new("(ss)", APPEARANCE, COLOR_SCHEME), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, READ_TIMEOUT_MS, cancellable_.get(), on_read, this);
}

void DesktopAppearance::on_read(GObject* source, GAsyncResult* result, gpointer data) {
  OwnedError error;
  OwnedVariant reply =
      adopt_variant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  if (!reply) {
    if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* self = static_cast<DesktopAppearance*>(data);
    // Portals before version 2 have only Read.
    if (error.matches(G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) && !self->read_only_) {
      self->read_only_ = true;
      self->read("Read");
    } else if (!nothing_to_read(error.get())) {
      g_warning("the desktop's light or dark preference could not be read: %s", error.message().c_str());
    }
    return;
  }
  OwnedVariant value = adopt_variant(g_variant_get_child_value(reply.get(), 0));
  static_cast<DesktopAppearance*>(data)->follow(value.get());
}

void DesktopAppearance::on_setting_changed(GDBusConnection* /*bus*/, const char* /*sender*/,
                                           const char* /*path*/, const char* /*interface*/,
                                           const char* /*signal*/, GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* unpacked = nullptr;
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &unpacked);
  OwnedVariant value = adopt_variant(unpacked);
  if (std::strcmp(name_space, APPEARANCE) == 0 && std::strcmp(key, COLOR_SCHEME) == 0)
    static_cast<DesktopAppearance*>(data)->follow(value.get());
}

void DesktopAppearance::follow(GVariant* value) {
  OwnedVariant inner = adopt_variant(g_variant_ref(value));
  for (int depth = 0; depth < MOST_WRAPPING && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT);
       ++depth)
    inner = adopt_variant(g_variant_get_variant(inner.get()));
  if (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32))
    apply(detail::color_scheme_from_portal(g_variant_get_uint32(inner.get())));
  else
    g_warning("the desktop's colour scheme came as \"%s\", not a number; the shell keeps its appearance",
              g_variant_get_type_string(inner.get()));
}

void DesktopAppearance::apply(detail::ColorScheme scheme) {
  const bool dark = detail::theme_for(scheme, toolkit_prefers_dark_) == Theme::dark;
  if (GtkSettings* settings = gtk_settings_get_default(); settings != nullptr)
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

Theme shown_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return Theme::light;
  gboolean dark = FALSE;
  char* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &name, nullptr);
  const OwnedString theme(name);
  const bool dark_theme = theme && g_str_has_suffix(theme.get(), "-dark");
  return dark != FALSE || dark_theme ? Theme::dark : Theme::light;
}

}  // namespace webshell::gtk
