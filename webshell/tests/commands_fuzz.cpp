// libFuzzer target: every command the shell registers on its own, called the way a page
// calls it, with whatever arguments the input holds. An input is a JSON list of calls, each
// [name or index into COMMANDS, args], run in order on one headless application, so that
// ids one call makes (images, menus, trays) reach the next. Every call must be answered,
// promptly and with a well-formed reply, and nothing may fault on the way.
//
// Commands that reach the real desktop (dialogs, notifications, opening addresses) are left
// out: the headless backend has no stand-in for them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "page_call.hpp"
#include "text/json_depth.hpp"
#include "webshell/app/app.hpp"
#include "webshell/facilities/deep_link.hpp"
#include "webshell/facilities/os_facts.hpp"

namespace {

using nlohmann::json;
using webshell::testing::HeadlessBackend;

const char* const COMMANDS[] = {
    "plugin:app|name",
    "plugin:app|version",
    "plugin:app|identifier",
    "plugin:app|webshell_version",
    "plugin:app|bundle_type",
    "plugin:app|supports_multiple_windows",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:deep-link|get_current",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:os|hostname",
    "plugin:os|locale",
    "plugin:os|platform",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|close",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|minimize",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|set_focus",
    "plugin:window|start_dragging",
    "plugin:window|theme",
    "plugin:window|title",
    "plugin:window|toggle_maximize",
};
constexpr std::size_t COMMAND_COUNT = std::size(COMMANDS);
constexpr std::size_t MAX_CALLS = 64;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

struct Application {
  Application() {
    webshell::AppContext context;
    context.package.name = "Fuzz";
    for (const char* command : COMMANDS)
      context.permissions[command] = {
          {webshell::GrantContext::local(), {webshell::Glob::label("main")}, {}, {}}};
    auto owned = std::make_unique<HeadlessBackend>();
    backend = owned.get();
    webshell::AppBuilder builder;
    builder.facility(std::make_shared<webshell::OsFacts>());
    builder.facility(std::make_shared<webshell::DeepLink>());
    app.emplace(std::move(builder).build(std::move(context), std::move(owned)).value());
    webshell::WindowOptions options;
    options.label = "main";
    require(app->handle().create_window(options).ok());
  }

  HeadlessBackend* backend = nullptr;
  std::optional<webshell::App> app;
};

std::optional<std::string> command_of(const json& call) {
  if (!call.is_array() || call.size() != 2) return std::nullopt;
  if (call[0].is_number_unsigned()) return COMMANDS[call[0].get<std::uint64_t>() % COMMAND_COUNT];
  if (call[0].is_string()) return call[0].get<std::string>();
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bridge refuses calls nested deeper than this before any command sees them.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!webshell::detail::json_depth_within(text, webshell::detail::MAX_JSON_DEPTH - 4)) return 0;
  const json calls = json::parse(text, nullptr, false);
  if (!calls.is_array()) return 0;
  Application application;
  std::size_t made = 0;
  for (const json& call : calls) {
    if (made++ == MAX_CALLS) break;
    std::optional<std::string> command = command_of(call);
    // The bridge takes only objects as arguments; anything else never reaches a command.
    if (!command || !call[1].is_object()) continue;
    std::optional<webshell::testing::AnswerSlot> slot =
        webshell::testing::send_page_call(*application.backend, *command, call[1]);
    require(slot.has_value());
    require(webshell::testing::run_until_answered(*application.backend, *slot, std::chrono::seconds(5)));
    const json reply = json::parse((*slot)->value(), nullptr, false);
    require(reply.is_object() && reply.contains("ok"));
    // What the headless window records grows with every call; no finding hides in it.
    for (const auto& window : application.backend->windows) {
      window->bridge_scripts.clear();
      window->calls.clear();
      window->popups.clear();
    }
  }
  return 0;
}
