#include "desktop_appearance.hpp"

#include <cstring>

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
  gchar* remote = g_dbus_error_get_remote_error(error);
  const bool not_found = remote != nullptr && std::strcmp(remote, "org.freedesktop.portal.Error.NotFound") == 0;
  g_free(remote);
  return not_found;
}

}  // namespace

DesktopAppearance::DesktopAppearance() : cancellable_(g_cancellable_new()) {
  gboolean dark = FALSE;
  if (GtkSettings* settings = gtk_settings_get_default(); settings != nullptr)
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  toolkit_prefers_dark_ = dark != FALSE;
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_, on_bus, this);
}

DesktopAppearance::~DesktopAppearance() {
  // Calls still under way end as cancelled, and their callbacks leave this object alone.
  g_cancellable_cancel(cancellable_);
  if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  if (bus_ != nullptr) g_object_unref(bus_);
  g_object_unref(cancellable_);
}

void DesktopAppearance::on_bus(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    // Cancelled: the object is gone. Otherwise there is no session bus, and so no portal.
    g_error_free(error);
    return;
  }
  auto* self = static_cast<DesktopAppearance*>(data);
  self->bus_ = bus;
  // Listening starts before the first read, so that no change is lost in between; messages
  // of the portal arrive in the order it sent them, so the last one to arrive holds.
  self->subscription_ = g_dbus_connection_signal_subscribe(
      bus, PORTAL, SETTINGS, "SettingChanged", PORTAL_PATH, APPEARANCE, G_DBUS_SIGNAL_FLAGS_NONE,
      on_setting_changed, self, nullptr);
  self->read("ReadOne");
}

void DesktopAppearance::read(const char* method) {
  g_dbus_connection_call(bus_, PORTAL, PORTAL_PATH, SETTINGS, method,
                         g_variant_new("(ss)", APPEARANCE, COLOR_SCHEME), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, READ_TIMEOUT_MS, cancellable_, on_read, this);
}

void DesktopAppearance::on_read(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      g_error_free(error);
      return;
    }
    auto* self = static_cast<DesktopAppearance*>(data);
    // Portals before version 2 have only Read.
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) && !self->read_only_) {
      self->read_only_ = true;
      self->read("Read");
    } else if (!nothing_to_read(error)) {
      g_warning("the desktop's light or dark preference could not be read: %s", error->message);
    }
    g_error_free(error);
    return;
  }
  GVariant* value = g_variant_get_child_value(reply, 0);
  static_cast<DesktopAppearance*>(data)->follow(value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void DesktopAppearance::on_setting_changed(GDBusConnection* /*bus*/, const char* /*sender*/,
                                           const char* /*path*/, const char* /*interface*/,
                                           const char* /*signal*/, GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
  if (std::strcmp(name_space, APPEARANCE) == 0 && std::strcmp(key, COLOR_SCHEME) == 0)
    static_cast<DesktopAppearance*>(data)->follow(value);
  g_variant_unref(value);
}

void DesktopAppearance::follow(GVariant* value) {
  GVariant* inner = g_variant_ref(value);
  for (int depth = 0; depth < MOST_WRAPPING && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT); ++depth) {
    GVariant* unwrapped = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = unwrapped;
  }
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32))
    apply(detail::color_scheme_from_portal(g_variant_get_uint32(inner)));
  else
    g_warning("the desktop's colour scheme came as \"%s\", not a number; the shell keeps its appearance",
              g_variant_get_type_string(inner));
  g_variant_unref(inner);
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
  char* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme, nullptr);
  const bool dark_theme = theme != nullptr && g_str_has_suffix(theme, "-dark");
  g_free(theme);
  return dark != FALSE || dark_theme ? Theme::dark : Theme::light;
}

}  // namespace webshell::gtk
