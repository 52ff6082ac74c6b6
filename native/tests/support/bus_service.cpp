/*
 * Runs a Python script as a child process and follows what it does through a log file in a
 * temporary folder. The constructor returns once the script has logged "ready" or ten seconds have
 * passed, and later calls read the whole log afresh.
 */
#include "support/bus_service.hpp"

#include <filesystem>
#include <fstream>

#include "webshell/testing/temp_folder.hpp"

namespace orvantis::testing {

BusService::BusService(const std::string& script, const std::vector<std::string>& args) {
  dir_ = webshell::testing::make_temp_folder("velq-bus-service").string();
  log_ = dir_ + "/log";
  // Debian's interpreter: its GObject bindings are what the scripts use.
  std::vector<std::string> argv{"/usr/bin/python3", std::string(VELQ_TEST_SUPPORT_DIR) + "/" + script, log_};
  argv.insert(argv.end(), args.begin(), args.end());
  process_.emplace(argv);
  // A script that never gets ready throws nothing here, so a test has to check ready() itself.
  ready_ = wait_for("ready", std::chrono::seconds(10)).has_value();
}

BusService::~BusService() {
  // Dropped by hand because members are destroyed only after this body, when the folder would
  // already be gone.
  process_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::vector<nlohmann::json> BusService::log() const {
  std::ifstream in(log_);
  std::vector<nlohmann::json> lines;
  // A half-written line becomes a discarded value instead of an exception, and wait_for passes
  // over it as no object.
  for (std::string line; std::getline(in, line);)
    lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return lines;
}

std::optional<nlohmann::json> BusService::wait_for(const std::string& member,
                                                   std::chrono::milliseconds timeout) {
  std::optional<nlohmann::json> found;
  eventually(
      [&] {
        for (const nlohmann::json& line : log())
          if (line.is_object() && line.contains(member)) found = line;
        return found.has_value();
      },
      timeout);
  return found;
}

}  // namespace orvantis::testing
