#pragma once

// The fixture of end-to-end tests whose page reports what it finds: the test page served
// for every path on 127.0.0.1:3000 (see HttpRecorder), the real program started on one of
// its addresses with a private home, and the page's reports read back.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/http_recorder.hpp"
#include "support/shell_process.hpp"

namespace orvantis::testing {

class PageTest : public ::testing::Test {
 protected:
  explicit PageTest(std::string page);
  ~PageTest() override;

  // Starts the program on `url`, with `env` set too.
  void start(const std::string& url, std::map<std::string, std::string> env = {});

  // The data of the first report of `kind`, from the `from`th request on, waiting at most
  // `timeout` for it.
  std::optional<nlohmann::json> wait_report(const std::string& kind, std::size_t from = 0,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The data of every report of `kind` so far.
  std::vector<nlohmann::json> reports(const std::string& kind) const;
  // What the page asked for so far, to tell where it stopped.
  std::string seen() const;

  std::string home;
  HttpRecorder server;
  std::optional<ShellProcess> shell;
};

}  // namespace orvantis::testing
