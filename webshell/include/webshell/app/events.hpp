#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace webshell {

// Sends named events with a JSON payload to every listener of that name: the pages'
// scripts and native listeners alike. The application handle is one; tests use their own.
// Safe to call from any thread.
class EventSink {
 public:
  virtual ~EventSink() = default;

  // False when the event could not be delivered; callers that have no one to tell drop it.
  virtual bool emit(std::string_view event, const nlohmann::json& payload) const = 0;
};

}  // namespace webshell
