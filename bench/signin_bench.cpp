// The callback exchange as the browser sees it (connect, request, whole answer) and the
// parse of one request. Measurements only; nothing here asserts on time.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "signin/callback_loop.hpp"
#include "signin/callback_request.hpp"
#include "signin/loopback_socket.hpp"
#include "signin/utf8_text.hpp"
#include "signin_test_support.hpp"

namespace {

const std::string STATE = "5f0c9a27e4b1d83c6a0f92e7b4d1c85a3e6f09b2d7c4a1e8f5b3c06d9a2e7f41";

// The state goes in as it stands, so it must need no percent-encoding. The code is encoded as a
// browser would send it: %2F and %2B decode to a slash and a plus sign.
std::string browser_request(const std::string& state) {
  return "GET /callback?code=4%2F0AVG7fiQ-x1y2z3_abcDEF%2Bghi&state=" + state +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64)\r\n"
         "Accept: text/html,application/xhtml+xml\r\nAccept-Language: sv-SE,sv;q=0.9\r\n"
         "Connection: keep-alive\r\n\r\n";
}

void BM_ParseRequest(benchmark::State& bench) {
  const std::string request = browser_request(STATE);
  for (auto _ : bench) {
    // The UTF-8 repair is timed along with the parse, since the callback loop runs both on each
    // request.
    auto params = orvantis::signin::parse_callback_request(orvantis::signin::utf8_lossy(request));
    benchmark::DoNotOptimize(params);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                          static_cast<std::int64_t>(request.size()));
}
BENCHMARK(BM_ParseRequest);

// The value mixes a two-byte character (%C3%A5), a plus sign that stands for a space and a
// malformed escape (%zz), so one pass meets the decoder's different cases.
void BM_PercentDecode(benchmark::State& bench) {
  const std::string value = "4%2F0AVG7fiQ-x1y2z3_abc%C3%A5DEF%2Bghi+jkl%zz";
  for (auto _ : bench) benchmark::DoNotOptimize(orvantis::signin::decode_query_value(value));
}
BENCHMARK(BM_PercentDecode);

// Runs the real callback loop on its own thread. There is no destructor that joins, so a user must
// complete the sign-in and join the thread before the session goes; destroying a joinable
// std::thread ends the process.
struct Session {
  std::shared_ptr<signin_test::Recorder> recorder = std::make_shared<signin_test::Recorder>();
  std::uint16_t port = 0;
  std::thread thread;

  Session() {
    webshell::UniqueFd listener = orvantis::signin::open_loopback_listener();
    if (!listener) throw std::runtime_error("no loopback listener");
    // Read before the listener is moved into the thread.
    port = orvantis::signin::local_port(listener.get());
    // With no stop descriptor, only a request with a code and the matching state makes the loop
    // return.
    thread = std::thread(orvantis::signin::auth_callback_loop, recorder->handle(), STATE, std::move(listener),
                         orvantis::signin::ExchangeLimits{}, /*stop=*/-1);
  }
};

// A request that completes nothing, on a session that keeps serving.
void BM_IgnoredExchange(benchmark::State& bench) {
  Session session;
  const std::string request = browser_request("0000");
  for (auto _ : bench) benchmark::DoNotOptimize(signin_test::ask(session.port, request));
  // The matching state ends the loop; without this request the join below would wait forever.
  signin_test::ask(session.port, browser_request(STATE));
  session.thread.join();
}
// The answering happens on the session's thread, so wall time is what counts, not this thread's
// CPU time.
BENCHMARK(BM_IgnoredExchange)->UseRealTime();

// A whole session from listening socket to the completed callback and the thread's end.
void BM_CompletedSession(benchmark::State& bench) {
  const std::string request = browser_request(STATE);
  for (auto _ : bench) {
    // A completed callback closes the listener, so each iteration needs a new session.
    Session session;
    benchmark::DoNotOptimize(signin_test::ask(session.port, request));
    session.thread.join();
  }
}
BENCHMARK(BM_CompletedSession)->UseRealTime();

}  // namespace
