#pragma once

// A command called the way the shell's own page calls it: a bridge message from
// webshell://localhost in the first window of a headless backend. Free of any test
// framework, so that fuzz targets call commands the same way.
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bridge/bridge_message.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace webshell::testing {

using AnswerSlot = std::shared_ptr<std::optional<std::string>>;

// Sends the call; the answer's text lands in the slot, on this thread, when the command
// answers at once or when the work it posted runs. Nothing when the page cannot be opened.
inline std::optional<AnswerSlot> send_page_call(HeadlessBackend& backend, const std::string& command,
                                                const nlohmann::json& args) {
  const std::string token(32, 'a');
  if (!backend.host()
           .bridge_document(backend.windows.at(0),
                            detail::bridge_document_text(token, "webshell://localhost/index.html"))
           .ok())
    return std::nullopt;
  const std::string message =
      detail::bridge_message_text(token, nlohmann::json{{"id", 1}, {"cmd", command}, {"args", args}}.dump());
  auto slot = std::make_shared<std::optional<std::string>>();
  backend.host().bridge_message(backend.windows.at(0), message,
                                [slot](webshell::Answered, std::string reply) { *slot = std::move(reply); });
  return slot;
}

// Runs the posted work until the call has its answer, for at most `limit`; true once it has.
inline bool run_until_answered(HeadlessBackend& backend, const AnswerSlot& slot,
                               std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!*slot && std::chrono::steady_clock::now() < deadline) {
    backend.host().drain_posted_work();
    if (!*slot) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return slot->has_value();
}

}  // namespace webshell::testing
