// libFuzzer target: every command the shell registers on its own, called the way a page
// calls it, with whatever arguments the input holds. An input is a JSON list of calls, each
// [name or index into the registered commands, args], run in order on one headless application, so that
// ids one call makes (images, menus, trays) reach the next. `args` is an object, or a list of
// values that go to the command's declared parameters in order, so that the fuzzer reaches
// past the readers without having to find the members' names. Every call must be answered,
// promptly and with a well-formed reply, and nothing may fault on the way.
//
// Commands that reach the real desktop (dialogs, notifications, opening addresses) are left
// out: the headless backend has no stand-in for them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "page_call.hpp"
#include "text/json_depth.hpp"
#include "webshell/app/app.hpp"
#include "webshell/app/commands.hpp"
#include "webshell/facilities/deep_link.hpp"
#include "webshell/facilities/os_facts.hpp"

namespace {

using nlohmann::json;
using webshell::testing::HeadlessBackend;

constexpr std::size_t MAX_CALLS = 64;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

struct Application {
  // Every command the application registers, each granted to the page of its main window.
  explicit Application(const std::vector<std::string>& granted) {
    webshell::AppContext context;
    context.package.name = "Fuzz";
    for (const std::string& command : granted)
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

// The commands to call: those the application registers, as a first application tells.
const std::vector<webshell::CommandDeclaration>& commands() {
  static const std::vector<webshell::CommandDeclaration> declared = [] {
    Application probe({});
    return probe.app->handle().commands();
  }();
  return declared;
}

std::vector<std::string> names_of(const std::vector<webshell::CommandDeclaration>& declared) {
  std::vector<std::string> names;
  for (const auto& command : declared) names.push_back(command.wire_name);
  return names;
}

// The command a call names and the arguments object it sends, or nothing for a call no page
// could make.
std::optional<std::pair<std::string, json>> page_call_of(const json& call) {
  if (!call.is_array() || call.size() != 2) return std::nullopt;
  const webshell::CommandDeclaration* declared = nullptr;
  std::string name;
  if (call[0].is_number_unsigned()) {
    declared = &commands()[call[0].get<std::uint64_t>() % commands().size()];
    name = declared->wire_name;
  } else if (call[0].is_string()) {
    name = call[0].get<std::string>();
    for (const auto& command : commands())
      if (command.wire_name == name) declared = &command;
  } else {
    return std::nullopt;
  }
  if (call[1].is_object()) return std::pair{name, call[1]};
  if (!call[1].is_array() || declared == nullptr) return std::nullopt;
  json args = json::object();
  for (std::size_t i = 0; i < call[1].size() && i < declared->parameters.size(); ++i)
    args[declared->parameters[i].name] = call[1][i];
  return std::pair{name, args};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bridge refuses calls nested deeper than this before any command sees them.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!webshell::detail::json_depth_within(text, webshell::MAX_JSON_DEPTH - 4)) return 0;
  const json calls = json::parse(text, nullptr, false);
  if (!calls.is_array()) return 0;
  static const std::vector<std::string> every_command = names_of(commands());
  Application application(every_command);
  std::size_t made = 0;
  for (const json& call : calls) {
    if (made++ == MAX_CALLS) break;
    // The bridge takes only objects as arguments; anything else never reaches a command.
    std::optional<std::pair<std::string, json>> page_call = page_call_of(call);
    if (!page_call) continue;
    std::optional<webshell::testing::AnswerSlot> slot =
        webshell::testing::send_page_call(*application.backend, page_call->first, page_call->second);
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
