#pragma once

// A stand-in for a desktop service on the test's private session bus: a script of
// support/ that owns the service's name and writes what happens to a log, one JSON object
// per line, the first being {"ready": true}.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/shell_process.hpp"

namespace orvantis::testing {

class BusService {
 public:
  // Starts `script` (a file of support/) with the log's path and then `args`, and waits
  // until it owns its name.
  explicit BusService(const std::string& script, const std::vector<std::string>& args = {});
  ~BusService();
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;

  bool ready() const { return ready_; }
  std::vector<nlohmann::json> log() const;
  // The latest line that has `member`, waiting at most `timeout` for one.
  std::optional<nlohmann::json> wait_for(const std::string& member, std::chrono::milliseconds timeout);

 private:
  std::string dir_;
  std::string log_;
  std::optional<Spawned> process_;
  bool ready_ = false;
};

}  // namespace orvantis::testing
