#pragma once

// A command called the way the shell's own page calls it: a bridge message from
// webshell://localhost in the first window of a headless backend, answered at once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "bridge/bridge_message.hpp"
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

}  // namespace webshell::testing
