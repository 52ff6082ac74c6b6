#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "webshell/app/menu.hpp"

namespace webshell::gtk {

// A menu exported on the session bus in the layout-and-properties form status areas read
// (the com.canonical.dbusmenu interface), for one tray icon. Main thread only.
class StatusMenu {
 public:
  using Activate = std::function<void(const MenuItem&)>;

  // Exports an empty menu at `path` on `bus`; `app_name` goes into the standard labels.
  StatusMenu(GDBusConnection* bus, std::string path, std::string app_name, Activate activate);
  ~StatusMenu();
  StatusMenu(const StatusMenu&) = delete;
  StatusMenu& operator=(const StatusMenu&) = delete;

  bool exported() const { return registration_ != 0; }
  const std::string& path() const { return path_; }

  // Shows `items` in place of the menu before; readers hear of the new layout.
  void set(std::vector<MenuItem> items);

 private:
  struct Node {
    const MenuItem* item = nullptr;  // none for the root
    std::vector<int> children;
  };

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError** error, gpointer self);
  void index(const std::vector<MenuItem>& items, int parent);
  bool known(int id) const { return id >= 0 && static_cast<std::size_t>(id) < nodes_.size(); }
  GVariant* properties(int id) const;
  GVariant* layout(int id, int depth) const;
  // A click on an item: false when there is no such item.
  bool event(int id, const std::string& kind);

  GDBusConnection* bus_;
  std::string path_;
  std::string app_name_;
  Activate activate_;
  guint registration_ = 0;
  std::uint32_t revision_ = 1;
  std::vector<MenuItem> items_;
  std::vector<Node> nodes_;  // by item id; 0 is the root
};

}  // namespace webshell::gtk
