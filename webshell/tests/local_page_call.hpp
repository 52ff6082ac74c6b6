#pragma once

// A command called the way the shell's own page calls it: a bridge message from
// webshell://localhost in the first window of a headless backend.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_call.hpp"
#include "webshell/app/app.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace webshell::testing {

// The result of a call: {"ok", "value"} or {"ok", "error"}.
struct PageAnswer {
  bool ok = false;
  nlohmann::json value;
  std::string error;
};

// Sends the call; see send_page_call.
inline AnswerSlot send_from_local_page(HeadlessBackend& backend, const std::string& command,
                                       const nlohmann::json& args) {
  std::optional<AnswerSlot> slot = send_page_call(backend, command, args);
  EXPECT_TRUE(slot) << "the page for " << command << " could not be opened";
  return slot ? *slot : std::make_shared<std::optional<std::string>>();
}

// Runs the posted work until the call has its answer, for at most `limit`.
inline PageAnswer wait_for_answer(HeadlessBackend& backend, const AnswerSlot& slot,
                                  const std::string& command,
                                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  EXPECT_TRUE(run_until_answered(backend, slot, limit)) << command << " gave no answer";
  if (!*slot) return {};
  const nlohmann::json reply = nlohmann::json::parse(**slot);
  return {reply["ok"].get<bool>(), reply.value("value", nlohmann::json()), reply.value("error", "")};
}

inline PageAnswer call_from_local_page(HeadlessBackend& backend, const std::string& command,
                                       const nlohmann::json& args) {
  return wait_for_answer(backend, send_from_local_page(backend, command, args), command);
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
