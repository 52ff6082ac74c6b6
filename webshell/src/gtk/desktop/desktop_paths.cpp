#include <glib.h>

#include "gtk/desktop/desktop_services.hpp"

namespace webshell::gtk {
namespace {

std::optional<std::string> special(GUserDirectory which) {
  const char* dir = g_get_user_special_dir(which);
  return dir != nullptr ? std::optional<std::string>(dir) : std::nullopt;
}

}  // namespace

// GLib reads the XDG variables and the user's user-dirs.dirs, as the rest of the desktop does.
platform::BaseDirectories user_directories() {
  platform::BaseDirectories dirs;
  dirs.home = g_get_home_dir();
  dirs.config = g_get_user_config_dir();
  dirs.data = g_get_user_data_dir();
  dirs.cache = g_get_user_cache_dir();
  dirs.temp = g_get_tmp_dir();
  // GLib falls back to the cache folder when the session has no runtime folder; that is
  // not one, so only the variable counts.
  if (const char* runtime = g_getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    dirs.runtime = runtime;
  if (const char* bin = g_getenv("XDG_BIN_HOME"); bin != nullptr && bin[0] == '/')
    dirs.executable = bin;
  else
    dirs.executable = dirs.home + "/.local/bin";
  dirs.audio = special(G_USER_DIRECTORY_MUSIC);
  dirs.desktop = special(G_USER_DIRECTORY_DESKTOP);
  dirs.document = special(G_USER_DIRECTORY_DOCUMENTS);
  dirs.download = special(G_USER_DIRECTORY_DOWNLOAD);
  dirs.picture = special(G_USER_DIRECTORY_PICTURES);
  dirs.public_share = special(G_USER_DIRECTORY_PUBLIC_SHARE);
  dirs.template_dir = special(G_USER_DIRECTORY_TEMPLATES);
  dirs.video = special(G_USER_DIRECTORY_VIDEOS);
  return dirs;
}

}  // namespace webshell::gtk
