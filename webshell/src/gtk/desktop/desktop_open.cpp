#include <gio/gio.h>

#include <memory>

#include "gtk/desktop/desktop_services.hpp"
#include "gtk/glib_ownership.hpp"
#include "gtk/render_setup.hpp"

namespace webshell::gtk {

void open_with_default_handler(const std::string& uri, std::function<void(Status)> done) {
  using Done = std::function<void(Status)>;
  // The renderers the shell chose for itself are not the other program's choice: it starts
  // with the user's environment.
  const ObjectRef<GAppLaunchContext> context = adopt(g_app_launch_context_new());
  for (const std::string& name : own_render_variables())
    g_app_launch_context_unsetenv(context.get(), name.c_str());
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context.get(), nullptr,
      [](GObject* /*source*/, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> owned = Box<Done>::take(data);
        OwnedError error;
        if (g_app_info_launch_default_for_uri_finish(result, error.out())) {
          (*owned)(Status{});
          return;
        }
        (*owned)(Error{error.message()});
      },
      Box<Done>::make(std::move(done)));
}

}  // namespace webshell::gtk
