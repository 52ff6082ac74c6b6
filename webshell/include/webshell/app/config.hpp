#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "webshell/app/assets.hpp"
#include "webshell/app/image.hpp"
#include "webshell/bridge/permissions.hpp"
#include "webshell/text/semver.hpp"

namespace webshell {

// The build-time description of an application: each setting here is read by the shell.
// Settings the application does not set keep the defaults written here; windows are created
// in code, never from this record, and what a program packages (its page's folder, its icons)
// is the program's build's business.
struct Config {
  struct Identity {
    std::string product_name;  // window titles, the application's name to the desktop
    std::string identifier;    // reverse-DNS; keys the single running copy and the data folders
  } identity;

  struct Application {
    bool global_script_interface = false;  // inject the page-side objects into every page
  } app;

  // Headers of the pages at the shell's local origin (see respond_local): none by default.
  struct Security {
    std::optional<std::string> content_security_policy;      // a normal run
    std::optional<std::string> dev_content_security_policy;  // a run with developer_tools
    std::map<std::string, std::string> extra_response_headers;
  } security;

  struct Build {
    // The engine's web inspector from the keyboard (F12, Ctrl+Shift+I) and the context menu,
    // and the development policy above: for a development run only.
    bool developer_tools = false;
  } build;

  struct Facilities {
    struct DeepLink {
      std::vector<std::string> desktop_schemes;
    } deep_link;
  } facilities;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::vector<std::string> authors;
  std::string description;
  std::string package_name;
};

// Everything an application is built from; owned by the shell once handed over and
// read-only from then on.
struct AppContext {
  Config config;
  PackageInfo package;
  Image default_window_icon;
  PermissionTable permissions;
  ScopeTable url_scopes;
  Assets assets;
};

}  // namespace webshell
