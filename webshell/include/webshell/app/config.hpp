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

// The build-time description of an application. Settings the application does not set
// keep the defaults written here; windows are created in code, never from this record.
struct Config {
  struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier;                       // reverse-DNS; keys the single running copy
    std::optional<std::string> main_binary_name;  // none: the package name applies
  } identity;

  struct Application {
    bool global_script_interface = false;  // inject the page-side objects into every page
    bool private_platform_apis = false;
    std::optional<std::string> tray_icon;  // none: no status-bar icon
  } app;

  struct Security {
    std::optional<std::string> content_security_policy;      // release builds
    std::optional<std::string> dev_content_security_policy;  // development builds
    std::map<std::string, std::string> extra_response_headers;
    bool freeze_prototypes = false;
    bool keep_page_policies_unmodified = false;
    std::optional<std::string> isolation_page;
    struct LocalFileProtocol {
      bool enabled = false;
      std::vector<std::string> allowed_paths;
    } local_file_protocol;
    std::vector<std::string> permission_sets;
  } security;

  struct Build {
    std::string dev_server_url;  // normalised: "http://localhost:3000/"
    std::string frontend_dir;    // relative to the program's source folder
    // The engine's web inspector from the keyboard (F12, Ctrl+Shift+I) and the context menu:
    // for a development run only.
    bool developer_tools = false;
  } build;

  struct Bundle {
    std::vector<std::string> icons;  // in order; the first is also the default window icon
  } bundle;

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
