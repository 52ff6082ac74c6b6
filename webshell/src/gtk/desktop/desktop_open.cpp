#include <gio/gio.h>

#include <memory>

#include "gtk/desktop/desktop_services.hpp"
#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {

void open_with_default_handler(const std::string& uri, std::function<void(Status)> done) {
  using Done = std::function<void(Status)>;
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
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
