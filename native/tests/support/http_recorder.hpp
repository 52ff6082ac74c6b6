#pragma once

// A small HTTP server on this machine's loopback addresses for end-to-end tests: it answers every GET with
// one test page (and /report with an empty 204; /report.js is the pages' report(); /sign-in also sets the
// cookie "session=kept"; /attachment/<name> is a file to save as <name>, attachment_body(name);
// /stalled/<name> is the first STALLED_BYTES of a file to save as <name>, after which nothing more comes
// (while it waits for the client to go, the server answers nothing else); /pictures/<name> is a 2x1 PNG;
// /endless is a body without a length that goes on while it is read; /redirect/<address> sends the client on
// to the address; /npm/<path> is a file of the web apps installed from npm, see web_app_file()) and records
// each request it reads but /report.js.
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "webshell/base/unique_fd.hpp"

namespace orvantis::testing {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query, as sent
  std::string user_agent;
  std::string cookie;  // the Cookie header, empty when none was sent
};

inline constexpr std::size_t ENDLESS_BYTES = 64 * 1024 * 1024;
inline constexpr std::size_t STALLED_BYTES = 512 * 1024;

// Where a recorder listens: on 127.0.0.1 and, where the machine has it, [::1] too (as a
// developer's server does, so that the shell trusts "localhost"), or on 127.0.0.1 alone.
enum class Loopback { both, ipv4_only };

class HttpRecorder {
 public:
  // Binds `port` (0: any free one) on `where` and starts serving; throws when it cannot bind.
  HttpRecorder(std::uint16_t port, std::string page, Loopback where = Loopback::both);
  ~HttpRecorder();
  HttpRecorder(const HttpRecorder&) = delete;
  HttpRecorder& operator=(const HttpRecorder&) = delete;

  std::uint16_t port() const { return port_; }
  std::vector<RecordedRequest> requests() const;
  // How much of the last /endless body went out before the client stopped reading it (all of
  // ENDLESS_BYTES if it never did); nothing while it is still being sent.
  std::optional<std::size_t> endless_sent() const;

  // The first request (in arrival order, from index `from` on) that `match` accepts, waiting
  // at most `timeout` for it.
  std::optional<RecordedRequest> wait_for(const std::function<bool(const RecordedRequest&)>& match,
                                          std::chrono::milliseconds timeout, std::size_t from = 0) const;

 private:
  void serve();
  void answer(int connection);

  std::string page_;
  webshell::UniqueFd listener_;
  webshell::UniqueFd listener6_;  // [::1]; none when not asked for or the machine has no IPv6
  webshell::UniqueFd stop_reader_;
  webshell::UniqueFd stop_writer_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<RecordedRequest> requests_;
  std::optional<std::size_t> endless_sent_;
  std::thread thread_;
};

// What /attachment/<name> answers with.
std::string attachment_body(const std::string& name);

// The file that /npm/<path> serves: `path` (the request's path after /npm/, without its query)
// inside the node_modules folder that scripts/install-deps.sh fills from
// native/tests/web/package-lock.json. Nothing for a path that is absolute, has an empty, "." or
// ".." segment, or leads (through links too) out of that folder, nor for one that is no file.
std::optional<std::string> web_app_file(const std::string& path);
// The Content-Type a file is served with, by its name's extension.
std::string content_type_of(const std::string& file);

// The value of `name` in the query of a request target, or empty.
std::string query_value(const std::string& target, const std::string& name);

// Test pages report what they find as GET /report?kind=<kind>&data=<JSON, percent-encoded>,
// through the one report(kind, data) they all load with <script src="/report.js"></script>
// (data left out is null).
// The kind of such a request, or empty for any other request.
std::string report_kind(const RecordedRequest& r);
// Its data.
nlohmann::json report_data(const RecordedRequest& r);

}  // namespace orvantis::testing
