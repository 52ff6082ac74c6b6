#pragma once

// The fixture of end-to-end tests whose page reports what it finds: the test page served
// for every path on port 3000 of the loopback addresses (see HttpRecorder), the real program started on one
// of its addresses with a private home, and the page's reports read back.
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

// Every end-to-end test reads the page's reports as JSON and waits in seconds.
using nlohmann::json;
using namespace std::chrono_literals;

// A test page: served as one HTML document titled `title`, whose head holds `head` and loads
// /report.js (the page's `report(kind, data)`, its one way to tell the test what it found)
// before `body` runs.
struct TestPage {
  const char* title;
  const char* head = "";
  const char* body = "";
};

// The document the fixture serves for `page`.
std::string document_of(const TestPage& page);

class PageTest : public ::testing::Test {
 protected:
  explicit PageTest(std::string page, Loopback where = Loopback::both);
  ~PageTest() override;

  // Starts the program on `url`, with `env` set too and `args` after its path.
  void start(const std::string& url, std::map<std::string, std::string> env = {},
             const std::vector<std::string>& args = {});
  // Starts it as start() does, then waits for the page's first `kind` report from then on
  // (kept in `loaded`) and for the window to show (kept in `window`).
  void start_shown(const std::string& url, const std::string& kind,
                   std::map<std::string, std::string> env = {}, const std::vector<std::string>& args = {});

  // The data of the first report of `kind`, from the `from`th request on, waiting at most
  // `timeout` for it.
  std::optional<nlohmann::json> wait_report(const std::string& kind, std::size_t from = 0,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The data of every report of `kind` so far.
  std::vector<nlohmann::json> reports(const std::string& kind) const;
  std::size_t count(const std::string& kind) const { return reports(kind).size(); }
  // Whether the page's server was asked for `target` (path and query) so far.
  bool requested(const std::string& target) const;
  // What the page asked for so far, to tell where it stopped.
  std::string seen() const;
  // Makes a handler of the home's own the default for the MIME types `types`: it writes
  // each address it is asked to open as a line of the file whose path is returned, followed
  // by ` NAME=value` for each variable of `variables` as the handler's environment has it.
  std::string record_opening(const std::vector<std::string>& types,
                             const std::vector<std::string>& variables = {});

  std::string home;
  HttpRecorder server;
  std::optional<ShellProcess> shell;
  std::optional<nlohmann::json> loaded;
  std::optional<std::string> window;
};

// The fixture of the tests of one page, `Page`, served on `Where`.
template <const TestPage& Page, Loopback Where = Loopback::both>
class PageTestOf : public PageTest {
 protected:
  PageTestOf() : PageTest(document_of(Page), Where) {}
};

}  // namespace orvantis::testing
