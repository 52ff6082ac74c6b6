/*
 * Puts a tray icon on the session bus, over a connection of its own, and keeps it in step with the
 * page's state. Setup runs as a chain of asynchronous steps: connect, export the item and its
 * menu, take a bus name, register with the watcher. The item travels in a box with each pending
 * call, so a step that fails drops it after reporting through `ready`, and the last step gives it
 * to the caller. From then on update() replaces the state and signals what changed, while the
 * status area reads properties and sends clicks back.
 */
#include "gtk/desktop/status_notifier.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <memory>

#include "gtk/desktop/bus_interfaces.hpp"
#include "gtk/desktop/status_menu.hpp"
#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

// Fixed paths do for any number of icons, as each item exports its objects on its own connection.
constexpr const char* ITEM_PATH = "/StatusNotifierItem";
constexpr const char* MENU_PATH = "/MenuBar";
constexpr const char* WATCHER = "org.kde.StatusNotifierWatcher";
// Bounds each call made through call(), so that a service that does not answer ends the setup with
// an error.
constexpr int CALL_TIMEOUT_MS = 5000;

// Compares the pixels too, so that setting an equal picture again sends no signal. Two missing
// icons count as the same.
bool same_icon(const std::optional<Image>& a, const std::optional<Image>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->width == b->width && a->height == b->height && a->rgba == b->rgba);
}

// The list may hold a picture in several sizes; here it has one entry, or none without an icon.
GVariant* pixmaps(const std::optional<Image>& icon) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  if (icon) {
    std::vector<std::uint8_t> argb = argb32_big_endian(*icon);
    // The array copies the bytes, so the vector may go at the end of the block.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", static_cast<gint32>(icon->width),
                          static_cast<gint32>(icon->height), bytes);
  }
  return g_variant_builder_end(&list);
}

// The bus callbacks hold a bare pointer to the item, so it lives at one heap address throughout;
// only the unique_ptr to it changes hands.
class StatusNotifier final : public StatusItem {
 public:
  StatusNotifier(const StatusItemState& state, std::string app_name, StatusItemClicked clicked,
                 StatusMenu::Activate activate, StatusItemReady ready)
      : state_(state),
        app_name_(std::move(app_name)),
        clicked_(std::move(clicked)),
        activate_(std::move(activate)),
        ready_(std::move(ready)) {}

  ~StatusNotifier() override {
    // The menu goes first: it unregisters itself through the connection, to which it holds only a
    // bare pointer.
    menu_.reset();
    if (bus_ == nullptr) return;
    // Done before the flush, which outlasts this object: a call arriving meanwhile would otherwise
    // reach a destroyed item.
    if (registration_ != 0) g_dbus_connection_unregister_object(bus_.get(), registration_);
    // Closing the connection takes the item's names off the bus: the status area drops it.
    // A close does not wait for what is still queued (the status the page set just before it
    // removed the item would be lost), so the connection is flushed first, and closed after.
    GDBusConnection* bus = bus_.get();
    // The box keeps the connection alive until on_flushed(). The bare pointer is taken beforehand,
    // since bus_ may already be empty when the other arguments are evaluated.
    g_dbus_connection_flush(bus, nullptr, on_flushed, Box<ObjectRef<GDBusConnection>>::make(std::move(bus_)));
  }

  // Starts the steps below; the last one hands this item to `ready`, or drops it.
  static void start(std::unique_ptr<StatusNotifier> self) {
    OwnedError error;
    const OwnedString address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!address)
      return self->fail("the desktop has no status-notifier host: there is no session bus (" +
                        error.message() + ")");
    // A private connection, not the one the process shares: the destructor closes it, and that
    // must take down this icon alone.
    g_dbus_connection_new_for_address(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, on_connected, Box<StatusNotifier>::give(std::move(self)));
  }

  void update(const StatusItemState& state) override {
    // The new state is in place before any signal goes out, because status() and the property
    // reads that follow a signal use state_.
    const StatusItemState before = std::move(state_);
    state_ = state;
    if (before.title != state_.title) signal("NewTitle", nullptr);
    if (!same_icon(before.icon, state_.icon)) signal("NewIcon", nullptr);
    if (before.tooltip != state_.tooltip) signal("NewToolTip", nullptr);
    // This signal carries the new value itself; the three above carry nothing, and the status area
    // reads the property again.
    if (before.visible != state_.visible) signal("NewStatus", g_variant_new("(s)", status()));
    // The menu exists by now, as the caller gets the item only after the last setup step. An
    // unchanged menu is not set again, which would give out new ids and make readers fetch it for
    // nothing.
    if (before.menu != state_.menu) menu_->set(state_.menu);
  }

 private:
  // The item is still alive while the callback runs. The calling step then returns, its unique_ptr
  // destroys the item, and the destructor undoes whatever had been set up.
  void fail(std::string why) { ready_(Error{std::move(why)}); }

  // A step that asks the bus: the item goes along with the call, to `next`.
  static void call(std::unique_ptr<StatusNotifier> self, const char* service, const char* path,
                   const char* method, GVariant* parameters, const GVariantType* reply_type,
                   GDBusCallFlags flags, GAsyncReadyCallback next) {
    // Taken out before `self` moves into the box, which may happen before the other arguments are
    // read. The service name is also passed as the interface name, which holds for both services
    // asked here.
    GDBusConnection* bus = self->bus_.get();
    g_dbus_connection_call(bus, service, path, service, method, parameters, reply_type, flags,
                           CALL_TIMEOUT_MS, nullptr, next, Box<StatusNotifier>::give(std::move(self)));
  }

  static void on_connected(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<StatusNotifier> self = Box<StatusNotifier>::take(data);
    OwnedError error;
    self->bus_ = adopt(g_dbus_connection_new_for_address_finish(result, error.out()));
    if (!self->bus_)
      return self->fail("the desktop has no status-notifier host: the session bus cannot be reached (" +
                        error.message() + ")");
    GDBusInterfaceInfo* interface = status_item_interface();
    if (interface == nullptr) return self->fail("the tray icon cannot be put on the bus");
    static const GDBusInterfaceVTable vtable{on_call, on_get_property, nullptr, {}};
    StatusNotifier* raw = self.get();
    // The object and its menu are exported before the name is requested, so that a status area can
    // read them as soon as it hears of the item.
    self->registration_ = g_dbus_connection_register_object(self->bus_.get(), ITEM_PATH, interface, &vtable,
                                                            raw, nullptr, error.out());
    if (self->registration_ == 0)
      return self->fail("the tray icon cannot be put on the bus: " + error.message());
    self->menu_ = std::make_unique<StatusMenu>(self->bus_.get(), MENU_PATH, self->app_name_, self->activate_);
    if (!self->menu_->exported()) return self->fail("the tray icon's menu cannot be put on the bus");
    self->menu_->set(self->state_.menu);

    // The name status areas expect of an item: the process and a number of its own.
    static unsigned next = 0;
    // The counter is shared by all items of the process and is not reset, so a name is not used
    // twice: the second icon of process 4321 is org.kde.StatusNotifierItem-4321-2.
    self->name_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(++next);
    // Built on a line of its own because the call below moves `self` away, and name_ could then no
    // longer be reached through it. The same holds for the registration in on_named().
    GVariant* request = g_variant_new("(su)", self->name_.c_str(), 4u);
    call(std::move(self), "org.freedesktop.DBus", "/org/freedesktop/DBus", "RequestName", request,
         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, on_named);
  }

  static void on_named(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<StatusNotifier> self = Box<StatusNotifier>::take(data);
    OwnedError error;
    const OwnedVariant reply =
        adopt_variant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (!reply) return self->fail("the tray icon cannot take its bus name: " + error.message());
    guint32 answer = 0;
    g_variant_get(reply.get(), "(u)", &answer);
    // Any answer but 1 ends the setup, even though the call itself succeeded.
    if (answer != 1) return self->fail("the tray icon's bus name " + self->name_ + " is taken");
    GVariant* registration = g_variant_new("(s)", self->name_.c_str());
    // Without auto-start a missing watcher comes back as an error at once instead of having the
    // bus launch a service; on_registered() tells that case apart.
    call(std::move(self), WATCHER, "/StatusNotifierWatcher", "RegisterStatusNotifierItem", registration,
         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, on_registered);
  }

  static void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<StatusNotifier> self = Box<StatusNotifier>::take(data);
    OwnedError error;
    const OwnedVariant reply =
        adopt_variant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (!reply) {
      // Both errors mean that nobody owns the watcher's name, so the desktop has no tray to offer.
      // Other errors come from a watcher that is there, or from the call, and keep their own
      // message.
      const bool no_watcher = error.matches(G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                              error.matches(G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
      return self->fail(no_watcher
                            ? std::string("the desktop has no status-notifier host: nothing on the session "
                                          "bus answers as ") +
                                  WATCHER
                            : "the status area did not take the tray icon: " + error.message());
    }
    // The callback is moved out first because it is a member of the item being given away: the
    // receiver may destroy the item at once, and the function must not go with it while it runs.
    StatusItemReady ready = std::move(self->ready_);
    ready(std::unique_ptr<StatusItem>(std::move(self)));
  }

  // A hidden icon stays registered and only reports itself passive, so showing it again needs no
  // new setup.
  const char* status() const { return state_.visible ? "Active" : "Passive"; }

  static void on_flushed(GObject* bus, GAsyncResult* result, gpointer held) {
    const auto connection = Box<ObjectRef<GDBusConnection>>::take(held);
    // The outcome is not looked at: the connection is closed whether or not the queued messages
    // got out. The local reference holds it until the close has been started.
    g_dbus_connection_flush_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    g_dbus_connection_close(G_DBUS_CONNECTION(bus), nullptr, nullptr, nullptr);
  }

  void signal(const char* name, GVariant* parameters) {
    // A registration of 0 means the object is not on the bus, so there is nobody to tell.
    if (registration_ == 0) return;
    g_dbus_connection_emit_signal(bus_.get(), nullptr, ITEM_PATH, status_item_interface()->name, name,
                                  parameters, nullptr);
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StatusNotifier*>(data);
    const std::string name = method;
    StatusItemClick click;
    if (name == "Activate") {
      click.kind = StatusItemClick::Kind::activate;
    } else if (name == "SecondaryActivate") {
      click.kind = StatusItemClick::Kind::secondary_activate;
    } else if (name == "ContextMenu") {
      click.kind = StatusItemClick::Kind::context_menu;
    } else {
      // Scrolling over the icon means nothing to the page.
      return g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    // Only the three click methods get here, and they carry a position as two integers; scrolling,
    // with other arguments, has returned above.
    g_variant_get(parameters, "(ii)", &click.x, &click.y);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // The last step, after the answer: the handler may remove the icon, so nothing touches `self`
    // after it.
    self->clicked_(click);
  }

  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError** error, gpointer data) {
    const auto* self = static_cast<StatusNotifier*>(data);
    // Read afresh on each request, so a reader prompted by a signal from update() sees the new
    // values.
    const StatusItemState& s = self->state_;
    const std::string property = name;
    if (property == "Category") return g_variant_new_string("ApplicationStatus");
    if (property == "Id") return g_variant_new_string(s.id.c_str());
    if (property == "Title") return g_variant_new_string(s.title.c_str());
    if (property == "Status") return g_variant_new_string(self->status());
    if (property == "WindowId") return g_variant_new_int32(0);
    if (property == "IconPixmap") return pixmaps(s.icon);
    if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap") return pixmaps(std::nullopt);
    if (property == "IconName" || property == "OverlayIconName" || property == "AttentionIconName" ||
        property == "AttentionMovieName" || property == "IconThemePath")
      return g_variant_new_string("");
    if (property == "ToolTip")
      return g_variant_new("(s@a(iiay)ss)", "", pixmaps(std::nullopt), s.tooltip.c_str(), "");
    // With no menu to open, a primary click goes to the page after all.
    if (property == "ItemIsMenu") return g_variant_new_boolean(s.menu_on_left_click && !s.menu.empty());
    if (property == "Menu") return g_variant_new_object_path(MENU_PATH);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "there is no property %s", name);
    return nullptr;
  }

  StatusItemState state_;
  std::string app_name_;
  StatusItemClicked clicked_;
  StatusMenu::Activate activate_;
  // Called once, by fail() or by on_registered().
  StatusItemReady ready_;
  // Null until the connection is made, and moved out by the destructor, which tests it to know
  // whether there is anything to take down.
  ObjectRef<GDBusConnection> bus_;
  guint registration_ = 0;
  std::unique_ptr<StatusMenu> menu_;
  std::string name_;
};

}  // namespace

// The answer may come before this returns: without a session bus address `ready` is called with
// the error right here. Otherwise it comes later, from the main loop.
void create_status_notifier(const StatusItemState& state, std::string app_name, StatusItemClicked clicked,
                            std::function<void(const MenuItem&)> activate, StatusItemReady ready) {
  StatusNotifier::start(std::make_unique<StatusNotifier>(state, std::move(app_name), std::move(clicked),
                                                         std::move(activate), std::move(ready)));
}

}  // namespace webshell::gtk
