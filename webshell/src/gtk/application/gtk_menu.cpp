#include "gtk/application/gtk_menu.hpp"

#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace webshell::gtk {
namespace {

struct Builder {
  const std::string& prefix;
  const std::string& app_name;
  std::vector<MenuItem>& items;
  std::vector<std::pair<std::string, std::string>> accels;  // action, GTK accelerator
  std::string error;

  // Separators become section breaks, the way GTK menus draw them.
  ObjectRef<GMenu> submenu(const std::vector<MenuItem>& children) {
    ObjectRef<GMenu> menu = adopt(g_menu_new());
    ObjectRef<GMenu> section = adopt(g_menu_new());
    auto close_section = [&] {
      if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0)
        g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section.get()));
      section = adopt(g_menu_new());
    };
    for (const MenuItem& child : children) {
      switch (child.kind) {
        case MenuItem::Kind::separator: close_section(); break;
        case MenuItem::Kind::submenu: {
          const ObjectRef<GMenu> inner = submenu(child.items);
          g_menu_append_submenu(section.get(), child.label.c_str(), G_MENU_MODEL(inner.get()));
          break;
        }
        case MenuItem::Kind::custom:
        case MenuItem::Kind::predefined: append(section.get(), child); break;
      }
    }
    close_section();
    return menu;
  }

  void append(GMenu* section, const MenuItem& item) {
    std::string action = prefix + "-" + std::to_string(items.size());
    items.push_back(item);
    std::string label = item.label;
    std::optional<Accelerator> accel = item.accelerator;
    if (item.kind == MenuItem::Kind::predefined) {
      if (label.empty()) label = standard_label(item.role, app_name);
      accel = standard_accelerator(item.role);
    }
    const ObjectRef<GMenuItem> entry = adopt(g_menu_item_new(label.c_str(), ("app." + action).c_str()));
    if (accel) {
      std::string gtk = gtk_accelerator(*accel);
      if (gtk.empty() && error.empty()) error = "no key for the accelerator of \"" + label + "\"";
      g_menu_item_set_attribute(entry.get(), "accel", "s", gtk.c_str());
      accels.emplace_back("app." + action, gtk);
    }
    g_menu_append_item(section, entry.get());
  }
};

// What an action's activation needs to find its item.
struct Slot {
  MenuBinding* binding;
  std::size_t index;
};

std::string key_name(const std::string& key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> named{{
      {"enter", "Return"},
      {"return", "Return"},
      {"tab", "Tab"},
      {"space", "space"},
      {"escape", "Escape"},
      {"backspace", "BackSpace"},
      {"delete", "Delete"},
      {"insert", "Insert"},
      {"home", "Home"},
      {"end", "End"},
      {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"},
      {"up", "Up"},
      {"down", "Down"},
      {"left", "Left"},
      {"right", "Right"},
      {"plus", "plus"},
  }};
  if (key.size() == 1) {
    const char* name = gdk_keyval_name(gdk_unicode_to_keyval(static_cast<unsigned char>(key[0])));
    return name != nullptr ? name : "";
  }
  std::string lower;
  for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto [from, to] : named)
    if (lower == from) return std::string(to);
  // Function keys: "f5" is "F5". Changed in place: at -O3, GCC 12 reads "F" + lower.substr(1)
  // as an overlapping copy and warns (-Wrestrict, a false positive).
  if (lower[0] == 'f') {
    lower[0] = 'F';
    return lower;
  }
  return "";
}

}  // namespace

std::string gtk_accelerator(const Accelerator& acc) {
  std::string key = key_name(acc.key);
  if (key.empty()) return "";
  std::string out;
  if (acc.primary) out += "<Control>";
  if (acc.shift) out += "<Shift>";
  if (acc.alt) out += "<Alt>";
  if (acc.super) out += "<Super>";
  return out + key;
}

MenuBinding::MenuBinding(GtkApplication* app, std::string prefix, Activate activate)
    : app_(app),
      prefix_(std::move(prefix)),
      activate_(std::move(activate)),
      shortcuts_(adopt(g_list_store_new(GTK_TYPE_SHORTCUT))) {}

MenuBinding::~MenuBinding() {
  clear();
}

void MenuBinding::on_activate(GSimpleAction* /*action*/, GVariant* /*parameter*/, gpointer data) {
  const Slot& slot = Box<Slot>::borrow(data);
  MenuBinding* self = slot.binding;
  // The handler may replace the menu, and with it this item: act on a copy.
  MenuItem item = self->items_[slot.index];
  self->activate_(item);
}

Status MenuBinding::bind(const Menu& menu, const std::string& app_name) {
  std::vector<MenuItem> items;
  Builder builder{prefix_, app_name, items, {}, {}};
  ObjectRef<GMenu> root = adopt(g_menu_new());
  for (const MenuItem& top : menu.submenus) {
    const ObjectRef<GMenu> sub = builder.submenu(top.items);
    g_menu_append_submenu(root.get(), top.label.c_str(), G_MENU_MODEL(sub.get()));
  }
  return bind_model(std::move(root), std::move(items), builder.error, builder.accels);
}

Status MenuBinding::bind_items(const std::vector<MenuItem>& menu_items, const std::string& app_name) {
  std::vector<MenuItem> items;
  Builder builder{prefix_, app_name, items, {}, {}};
  ObjectRef<GMenu> root = builder.submenu(menu_items);
  // The keys are shown beside the items, but a context menu's keys do not work once it
  // has closed: none are bound.
  return bind_model(std::move(root), std::move(items), builder.error, {});
}

Status MenuBinding::bind_model(ObjectRef<GMenu> root, std::vector<MenuItem> items, const std::string& error,
                               const std::vector<std::pair<std::string, std::string>>& accels) {
  if (!error.empty()) return Error{error};

  clear();
  model_ = ObjectRef<GMenuModel>(G_MENU_MODEL(root.release()));
  items_ = std::move(items);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    std::string name = prefix_ + "-" + std::to_string(i);
    // A check item is a stateful action: GTK draws its state as the check mark. The state
    // changes only when the menu is bound again, so an activation does not toggle it here.
    const ObjectRef<GSimpleAction> action =
        adopt(items_[i].checked
                  ? g_simple_action_new_stateful(name.c_str(), nullptr,
                                                 g_variant_new_boolean(*items_[i].checked ? TRUE : FALSE))
                  : g_simple_action_new(name.c_str(), nullptr));
    g_simple_action_set_enabled(action.get(), items_[i].enabled ? TRUE : FALSE);
    g_signal_connect_data(action.get(), "activate", G_CALLBACK(on_activate), Box<Slot>::make(Slot{this, i}),
                          Box<Slot>::free_closure, GConnectFlags{});
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action.get()));
    action_names_.push_back(name);
  }
  // Not the application's accelerators: GTK runs those before the focused web view sees the
  // key, so a page could never have its own undo or keep Ctrl+W.
  for (const auto& [action, accel] : accels) {
    const ObjectRef<GtkShortcut> shortcut = adopt(gtk_shortcut_new(
        gtk_shortcut_trigger_parse_string(accel.c_str()), gtk_named_action_new(action.c_str())));
    g_list_store_append(shortcuts_.get(), shortcut.get());
  }
  return {};
}

void MenuBinding::clear() {
  g_list_store_remove_all(shortcuts_.get());
  for (const std::string& name : action_names_) g_action_map_remove_action(G_ACTION_MAP(app_), name.c_str());
  action_names_.clear();
  items_.clear();
  model_.reset();
}

}  // namespace webshell::gtk
