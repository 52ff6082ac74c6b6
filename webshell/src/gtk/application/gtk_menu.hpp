#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "gtk/glib_ownership.hpp"
#include "webshell/app/menu.hpp"

namespace webshell::gtk {

// The application menu as GTK sees it: a menu model for the menu buttons, one application
// action per item under the "app." prefix, and the accelerators as shortcuts for windows to
// run once their page has left a key alone.
class MenuBinding {
 public:
  // Called for every activation, with the item.
  using Activate = std::function<void(const MenuItem&)>;

  // `prefix` names the actions ("menu" gives "app.menu-0", ...): bindings side by side
  // need different ones.
  MenuBinding(GtkApplication* app, std::string prefix, Activate activate);
  ~MenuBinding();
  MenuBinding(const MenuBinding&) = delete;
  MenuBinding& operator=(const MenuBinding&) = delete;

  // Replaces the bound menu; fails, leaving the one before, when an accelerator has no GTK
  // form. `app_name` goes into the standard labels.
  Status bind(const Menu& menu, const std::string& app_name);
  // The same for a menu of items without the submenus at the top, as a context menu is.
  Status bind_items(const std::vector<MenuItem>& items, const std::string& app_name);

  GMenuModel* model() const { return model_.get(); }
  // The accelerators of the bound menu (GtkShortcut items); the list follows later binds.
  GListModel* shortcuts() const { return G_LIST_MODEL(shortcuts_.get()); }

 private:
  static void on_activate(GSimpleAction* action, GVariant* parameter, gpointer data);
  void clear();
  Status bind_model(ObjectRef<GMenu> root, std::vector<MenuItem> items, const std::string& error,
                    const std::vector<std::pair<std::string, std::string>>& accels);

  GtkApplication* app_;
  std::string prefix_;
  Activate activate_;
  ObjectRef<GMenuModel> model_;
  std::vector<MenuItem> items_;  // indexed by action number
  std::vector<std::string> action_names_;
  ObjectRef<GListStore> shortcuts_;
};

// The GTK accelerator string ("<Control>comma") of an accelerator, or empty when GTK has no
// key of that name.
std::string gtk_accelerator(const Accelerator& accelerator);

}  // namespace webshell::gtk
