#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {

// Counts what the user does in a window: each press of a mouse button, touch or key, seen
// before the page or anything else in the window gets it. Events made up by a page never
// reach the toolkit, so only the user moves the count. Lives as long as the window.
class UserActions {
 public:
  explicit UserActions(GtkWindow* window);
  ~UserActions();
  UserActions(const UserActions&) = delete;
  UserActions& operator=(const UserActions&) = delete;

  std::uint64_t count() const { return count_; }

 private:
  static gboolean on_event(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer self);

  ObjectRef<GtkEventController> controller_;  // the window's too
  std::uint64_t count_ = 0;
};

}  // namespace webshell::gtk
