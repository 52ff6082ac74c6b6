#pragma once

// A command called the way the shell's own page calls it: a bridge message from
// webshell://localhost in the first window of a headless backend, answered at once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_message.hpp"
#include "webshell/app.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace webshell::testing {

// The result of a call: {"ok", "value"} or {"ok", "error"}.
struct PageAnswer {
  bool ok = false;
  nlohmann::json value;
  std::string error;
};

inline PageAnswer call_from_local_page(HeadlessBackend& backend, const std::string& command,
                                       const nlohmann::json& args) {
  const std::string token(32, 'a');
  EXPECT_TRUE(backend.host()
                  .bridge_document(backend.windows.at(0),
                                   detail::bridge_document_text(token, "webshell://localhost/index.html"))
                  .ok());
  const std::string message =
      detail::bridge_message_text(token, nlohmann::json{{"id", 1}, {"cmd", command}, {"args", args}}.dump());
  std::optional<std::string> text;
  backend.host().bridge_message(backend.windows.at(0), message,
                                [&](bool, std::string reply) { text = std::move(reply); });
  EXPECT_TRUE(text) << command << " gave no answer";
  if (!text) return {};
  const nlohmann::json reply = nlohmann::json::parse(*text);
  return {reply["ok"].get<bool>(), reply.value("value", nlohmann::json()), reply.value("error", "")};
}

// A fixture: the shell's own page in the window "main" of a headless application, allowed
// the commands a test names and nothing else.
class LocalPageTest : public ::testing::Test {
 protected:
  void open_main_window(const std::vector<std::string>& commands,
                        const std::vector<std::shared_ptr<Facility>>& facilities = {}) {
    AppContext context;
    context.package.name = "Sample";
    for (const std::string& command : commands)
      context.permissions[command] = {{GrantContext::local(), {Glob::label("main")}, {}, {}}};
    auto owned = std::make_unique<HeadlessBackend>();
    backend = owned.get();
    AppBuilder builder;
    for (const auto& facility : facilities) builder.facility(facility);
    app.emplace(std::move(builder).build(std::move(context), std::move(owned)).value());
    WindowOptions options;
    options.label = "main";
    ASSERT_TRUE(app->handle().create_window(options).ok());
  }

  PageAnswer call(const std::string& command, const nlohmann::json& args = nlohmann::json::object()) {
    return call_from_local_page(*backend, command, args);
  }

  // Calls that must succeed.
  nlohmann::json ok(const std::string& command, const nlohmann::json& args = nlohmann::json::object()) {
    PageAnswer a = call(command, args);
    EXPECT_TRUE(a.ok) << command << " " << args.dump() << ": " << a.error;
    return a.value;
  }

  HeadlessBackend* backend = nullptr;
  std::optional<App> app;
};

}  // namespace webshell::testing
