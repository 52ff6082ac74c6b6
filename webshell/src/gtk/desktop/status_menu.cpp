/*
 * Flattens a menu tree into numbered nodes and answers status areas that read it over the bus.
 * set() takes the items and has index() number them; an item's id is its position in nodes_, so
 * ids hold only until the next set(). Readers' calls arrive in on_call(), which answers from
 * layout() and properties() and passes clicks to event(), and that one calls the activation
 * callback. The nodes point into items_, so the two change together.
 */
#include "gtk/desktop/status_menu.hpp"

#include <memory>

#include "gtk/desktop/bus_interfaces.hpp"
#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

// An underscore marks the access key in these labels; the page's text has none.
std::string plain_label(const std::string& text) {
  // The mark is doubled, which the label syntax reads as a plain underscore: "a_b" goes out as
  // "a__b" and is shown as "a_b".
  std::string out;
  for (char c : text) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

// The builder takes over a freshly made value and wraps it in a variant, so callers do not release
// what they pass.
void add(GVariantBuilder& props, const char* name, GVariant* value) {
  g_variant_builder_add(&props, "{sv}", name, value);
}

// Answering uses up the invocation, so a caller returns straight after this and does not answer a
// second time.
void invalid(GDBusMethodInvocation* invocation, int id) {
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                        "there is no menu item %d", id);
}

}  // namespace

StatusMenu::StatusMenu(GDBusConnection* bus, std::string path, std::string app_name, Activate activate)
    : bus_(bus), path_(std::move(path)), app_name_(std::move(app_name)), activate_(std::move(activate)) {
  // The root is there from the start, so id 0 can be asked for before the first set().
  nodes_.push_back(Node{});
  GDBusInterfaceInfo* interface = menu_interface();
  if (interface == nullptr) return;
  static const GDBusInterfaceVTable vtable{on_call, on_get_property, nullptr, {}};
  // The bus keeps `this` as a bare pointer, so the object must stay at one address until it is
  // unregistered. A failed registration leaves 0 here, which exported() reports to the creator.
  registration_ =
      g_dbus_connection_register_object(bus_, path_.c_str(), interface, &vtable, this, nullptr, nullptr);
}

StatusMenu::~StatusMenu() {
  if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
}

// Numbers the items depth first, a parent before its children. For A, a submenu B holding C, and
// D, the ids are A 1, B 2, C 3 and D 4; the root's children are then 1, 2, 4 and B's are 3.
void StatusMenu::index(const std::vector<MenuItem>& items, int parent) {
  for (const MenuItem& item : items) {
    const int id = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{&item, {}});
    // The parent is looked up by index each time, as the push above may have moved the nodes in
    // memory.
    nodes_[static_cast<std::size_t>(parent)].children.push_back(id);
    if (item.kind == MenuItem::Kind::submenu) index(item.items, id);
  }
}

void StatusMenu::set(std::vector<MenuItem> items) {
  // The items are put in their final place before they are indexed, since the nodes keep pointers
  // to them. The old nodes point at items that are gone and are dropped before anything reads
  // them.
  items_ = std::move(items);
  nodes_.assign(1, Node{});
  index(items_, 0);
  // Raised before the signal, so that a reader who answers it with GetLayout gets the same number.
  // The 0 sent with it names the root: the whole tree is to be read again.
  ++revision_;
  if (!exported()) return;
  g_dbus_connection_emit_signal(bus_, nullptr, path_.c_str(), menu_interface()->name, "LayoutUpdated",
                                g_variant_new("(ui)", revision_, 0), nullptr);
}

// The id must be known: it is used as an index unchecked. The result is a floating variant for the
// caller to pass on or sink.
GVariant* StatusMenu::properties(int id) const {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  const MenuItem* item = nodes_[static_cast<std::size_t>(id)].item;
  if (item == nullptr) {
    add(props, "children-display", g_variant_new_string("submenu"));
  } else if (item->kind == MenuItem::Kind::separator) {
    add(props, "type", g_variant_new_string("separator"));
  } else {
    // A predefined item with a label of its own keeps it; only an empty one gets the standard
    // wording.
    const std::string label = item->kind == MenuItem::Kind::predefined && item->label.empty()
                                  ? standard_label(item->role, app_name_)
                                  : item->label;
    add(props, "label", g_variant_new_string(plain_label(label).c_str()));
    add(props, "enabled", g_variant_new_boolean(item->enabled));
    if (item->kind == MenuItem::Kind::submenu)
      add(props, "children-display", g_variant_new_string("submenu"));
    // An item without a checked value gets neither key and is shown as a plain one; an unchecked
    // item still gets both, with state 0.
    if (item->checked) {
      add(props, "toggle-type", g_variant_new_string("checkmark"));
      add(props, "toggle-state", g_variant_new_int32(*item->checked ? 1 : 0));
    }
  }
  return g_variant_builder_end(&props);
}

// A negative depth means the whole subtree and is passed down unchanged; otherwise it drops by one
// per level, and at 0 the list of children stays empty. In a menu of A, a submenu B holding C, and
// D, layout(0, 1) gives A, B and D, with B's list empty though it says it has a submenu.
GVariant* StatusMenu::layout(int id, int depth) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (depth != 0)
    for (int child : nodes_[static_cast<std::size_t>(id)].children)
      g_variant_builder_add(&children, "v", layout(child, depth < 0 ? depth : depth - 1));
  return g_variant_new("(i@a{sv}av)", id, properties(id), &children);
}

// True means only that the item exists: other kinds of event, disabled items, separators and
// submenus are accepted without doing anything. The root is refused because it has no item to look
// at.
bool StatusMenu::event(int id, const std::string& kind) {
  if (!known(id) || id == 0) return false;
  const MenuItem* item = nodes_[static_cast<std::size_t>(id)].item;
  if (kind != "clicked" || !item->enabled) return true;
  if (item->kind != MenuItem::Kind::custom && item->kind != MenuItem::Kind::predefined) return true;
  // A copy: what the activation does may replace this menu.
  MenuItem chosen = *item;
  activate_(chosen);
  return true;
}

void StatusMenu::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<StatusMenu*>(data);
  const std::string name = method;
  if (name == "GetLayout") {
    gint32 parent = 0;
    gint32 depth = -1;
    // The list of property names the reader asks for is skipped: the reply carries all that
    // properties() gives.
    g_variant_get(parameters, "(ii@as)", &parent, &depth, nullptr);
    if (!self->known(parent)) return invalid(invocation, parent);
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(u@(ia{sv}av))", self->revision_, self->layout(parent, depth)));
  } else if (name == "GetGroupProperties") {
    GVariantIter* unpacked = nullptr;
    g_variant_get(parameters, "(ai@as)", &unpacked, nullptr);
    const OwnedVariantIter ids(unpacked);
    GVariantBuilder out;
    g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
    gint32 id = 0;
    // Unknown ids are left out of the reply, so a reader with ids from an earlier menu still gets
    // the rest.
    while (g_variant_iter_loop(ids.get(), "i", &id))
      if (self->known(id)) g_variant_builder_add(&out, "(i@a{sv})", id, self->properties(id));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
  } else if (name == "GetProperty") {
    gint32 id = 0;
    const gchar* property = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &property);
    if (!self->known(id)) return invalid(invocation, id);
    // The properties, built afloat, are held only for the lookup.
    const OwnedVariant value =
        adopt_variant(g_variant_lookup_value(sink_variant(self->properties(id)).get(), property, nullptr));
    if (!value)
      return g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                   "the menu item %d has no property %s", id, property);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
  } else if (name == "Event") {
    gint32 id = 0;
    const gchar* kind = nullptr;
    g_variant_get(parameters, "(i&s@vu)", &id, &kind, nullptr, nullptr);
    // A copy, as `kind` points into the parameters, which belong to the invocation, and the answer
    // below gives that away.
    const std::string event_kind = kind;
    // The answer goes first: the activation may take a while or replace this menu.
    if (!self->known(id)) return invalid(invocation, id);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    (void)self->event(id, event_kind);
  } else if (name == "EventGroup") {
    GVariantIter* unpacked = nullptr;
    g_variant_get(parameters, "(a(isvu))", &unpacked);
    const OwnedVariantIter events(unpacked);
    // All events are copied out before the answer, for the parameters may go with the invocation.
    std::vector<std::pair<int, std::string>> wanted;
    gint32 id = 0;
    const gchar* kind = nullptr;
    // The data and the time of each event are not read.
    while (g_variant_iter_next(events.get(), "(i&svu)", &id, &kind, nullptr, nullptr))
      wanted.emplace_back(id, kind);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    // The reply lists the ids that cannot be clicked: 0, 2 and 99 sent to a menu of four items
    // give back 0 and 99. The others are still acted on.
    for (const auto& [event_id, event_kind] : wanted)
      if (!self->known(event_id) || event_id == 0) g_variant_builder_add(&errors, "i", event_id);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    // event() checks each id again, since an earlier activation in the same group may have
    // replaced the menu.
    for (const auto& [event_id, event_kind] : wanted) (void)self->event(event_id, event_kind);
  } else if (name == "AboutToShow") {
    // False tells the reader it need not fetch the layout again before opening: set() has already
    // announced any change.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (name == "AboutToShowGroup") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                  g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "there is no method %s", method);
  }
}

// These values are the same for every menu, so the object is not consulted. A null return must
// come with the error set, which is what the bus then sends as the reply.
GVariant* StatusMenu::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* name, GError** error, gpointer) {
  const std::string property = name;
  if (property == "Version") return g_variant_new_uint32(3);
  if (property == "TextDirection") return g_variant_new_string("ltr");
  if (property == "Status") return g_variant_new_string("normal");
  if (property == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "there is no property %s", name);
  return nullptr;
}

}  // namespace webshell::gtk
