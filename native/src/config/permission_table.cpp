/*
 * Builds the two tables that decide what a page may call and which addresses it may have opened.
 * The service list is the single source of command names: permitted_commands flattens it, and
 * build_permission_table gives each name the same set of grants. The opener's command also carries
 * OPENER_SCOPE, the key under which build_url_scopes files its address patterns, so the two tables
 * must be used together. Both take the run kind and must get the same one, or the development
 * server would be granted in one and absent from the other.
 */
#include "permission_table.hpp"

#include <array>
#include <string_view>

#include "build_settings.hpp"

namespace orvantis {
namespace {

// Holds views, not copies, so the names must outlive the table; the string literals below do.
struct Service {
  std::string_view name;
  std::vector<std::string_view> operations;
};

// The size is part of the type: a service added to the list needs the 14 raised here and in the
// table, or the code does not compile. A command left out of this list gets no grant.
const std::array<Service, 14>& services() {
  // clang-format off
  static const std::array<Service, 14> table{{
      {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
               "supports_multiple_windows", "version", "webshell_version"}},
      {"deep-link", {"get_current"}},
      {"dialog", {"open"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
      {"notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel",
                        "get_active", "get_pending", "is_permission_granted", "list_channels", "notify",
                        "permission_state", "register_action_types", "register_listener",
                        "remove_active", "request_permission", "show"}},
      {"opener", {"open_url"}},
      {"os", {"platform"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory"}},
      {"resources", {"close"}},
      {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window", {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position",
                  "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
                  "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
                  "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
                  "is_resizable", "is_visible", "minimize", "monitor_from_point", "outer_position",
                  "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "set_focus",
                  "start_dragging", "theme", "title", "toggle_maximize"}},
  }};
  // clang-format on
  return table;
}

std::string product_origin() {
  return std::string("https://") + build_settings::PRODUCT_HOST;
}

// The label of the main window, the only window whose pages get any command.
constexpr std::string_view MAIN_WINDOW = "main";

}  // namespace

// Joins service and operation into the wire name: "os" and "platform" give "plugin:os|platform".
// The order is that of the list.
std::vector<std::string> permitted_commands() {
  std::vector<std::string> out;
  for (const Service& service : services())
    for (std::string_view op : service.operations)
      out.push_back("plugin:" + std::string(service.name) + "|" + std::string(op));
  return out;
}

webshell::PermissionTable build_permission_table(RunKind run) {
  // Each pattern is compiled once here (a bad one throws) and shared by every grant.
  std::vector<webshell::GrantContext> contexts{webshell::GrantContext::local(),
                                               webshell::GrantContext::remote(product_origin())};
  // A normal run has two contexts, the shell's own pages and the product; a development run has
  // three.
  if (run == RunKind::development) contexts.push_back(webshell::GrantContext::remote(DEV_SERVER_URL));
  const std::vector<webshell::Glob> main_window{webshell::Glob::label(MAIN_WINDOW)};

  webshell::PermissionTable table;
  for (const std::string& command : permitted_commands()) {
    std::optional<std::uint32_t> scope;
    // The only command with a scope; the others keep an empty optional. The text must match the
    // wire name exactly, or the opener's grants would lose their link to the address patterns.
    if (command == "plugin:opener|open_url") scope = OPENER_SCOPE;
    std::vector<webshell::CommandGrant> set;
    for (const webshell::GrantContext& context : contexts) set.push_back({context, main_window, {}, scope});
    // Creates the command's entry and fills it from a separate copy. The event commands then
    // append that copy again, giving four grants in a normal run and six in a development run;
    // appending a vector's own range to itself would not be valid.
    auto& grants = table[command];
    grants = set;
    // The event commands are granted twice over, as the bridge's own commands and again as
    // the event service's; a grant given twice changes no decision.
    if (command.starts_with("plugin:event|")) grants.insert(grants.end(), set.begin(), set.end());
  }
  return table;
}

webshell::ScopeTable build_url_scopes(RunKind run) {
  using webshell::Glob;
  // The pattern list starts with the product and ends with the account pages, with the development
  // server between them in a development run only.
  std::vector<Glob> allow{Glob::url_scope(product_origin() + "/*")};
  if (run == RunKind::development) allow.push_back(Glob::url_scope(std::string(DEV_SERVER_URL) + "/*"));
  allow.push_back(Glob::url_scope(std::string("https://*.") + build_settings::ACCOUNTS_DOMAIN + "/*"));
  // Files the patterns under the key that the opener's grants carry; the second list stays empty.
  return {{OPENER_SCOPE, {std::move(allow), {}}}};
}

}  // namespace orvantis
