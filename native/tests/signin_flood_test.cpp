// The loopback listener under a local flood: a crowd of slow clients and a stream of bad
// requests must not keep the browser's callback waiting much past one request bound.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "signin/callback_loop.hpp"
#include "signin/loopback_page.hpp"
#include "signin/loopback_socket.hpp"
#include "signin_test_support.hpp"

namespace {

using namespace signin_test;
using Clock = std::chrono::steady_clock;

const std::string STATE = "0d4e8b1f27c65a93e0b7d2f48c1a69e5b3f07d2c84a16e9b5d3c0f7a28e4b619";

constexpr int BAD_REQUESTS = 10'000;
constexpr int FLOOD_THREADS = 4;
constexpr int SLOW_CLIENTS = 100;

// What one flood request came to: answered with the "Ignored." page, or cut off (refused,
// reset or closed unanswered), which may only happen once the session has ended.
struct FloodTally {
  std::atomic<int> ignored{0};
  std::atomic<int> cut_off{0};
  std::atomic<int> cut_off_too_early{0};
  std::atomic<int> wrong_answers{0};
};

std::string bad_request(int n) {
  switch (n % 5) {
    case 0: return "GET /?code=x&state=" + STATE.substr(1) + " HTTP/1.1\r\n\r\n";
    case 1: return "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    case 2: return "\xFF\x00garbage\r\n";
    case 3: return "GET /?state=" + STATE + " HTTP/1.1\r\n\r\n";  // no code
    default: return "";                                           // connects, sends nothing, half-closes
  }
}

void flood(std::uint16_t port, int first, int count, const std::atomic<bool>& callback_sent,
           FloodTally& tally) {
  const std::string ignored = response_with(orvantis::signin::ignored_page());
  for (int n = first; n < first + count; ++n) {
    std::string answer;
    if (auto client = connected(port)) {
      try {
        client->send(bad_request(n));
        client->finish_sending();
        answer = client->receive_all();
      } catch (const std::runtime_error&) {
        // the server stopped taking the request: cut off
      }
    }
    if (answer == ignored) {
      ++tally.ignored;
    } else if (!answer.empty()) {
      ++tally.wrong_answers;
    } else {
      ++tally.cut_off;
      if (!callback_sent) ++tally.cut_off_too_early;
    }
  }
}

TEST(CallbackFlood, ValidCallbackCompletesWithinTheBoundDespiteSlowClientsAndBadRequests) {
  const orvantis::signin::ExchangeLimits limits{};  // the program's own 5 s bound
  webshell::UniqueFd listener = orvantis::signin::open_loopback_listener();
  ASSERT_TRUE(listener);
  const std::uint16_t port = orvantis::signin::local_port(listener.get());
  auto recorder = std::make_shared<Recorder>();
  std::thread loop(orvantis::signin::auth_callback_loop, recorder->handle(), STATE, std::move(listener),
                   limits, /*stop=*/-1);

  // Slow clients: half have begun a request line and stalled, half never say anything.
  std::vector<Client> slow;
  for (int i = 0; i < SLOW_CLIENTS; ++i) {
    auto client = connected(port);
    ASSERT_TRUE(client);
    if (i % 2 == 0) client->send("GET /?code=slow&sta");
    slow.push_back(std::move(*client));
  }

  FloodTally tally;
  std::atomic<bool> callback_sent{false};
  std::vector<std::thread> flooders;
  for (int t = 0; t < FLOOD_THREADS; ++t)
    flooders.emplace_back(flood, port, t * (BAD_REQUESTS / FLOOD_THREADS), BAD_REQUESTS / FLOOD_THREADS,
                          std::cref(callback_sent), std::ref(tally));

  // The browser comes back in the middle of the flood.
  const auto flood_deadline = Clock::now() + 4 * PATIENCE;
  while (tally.ignored < BAD_REQUESTS / 2 && tally.cut_off == 0 && Clock::now() < flood_deadline)
    std::this_thread::sleep_for(1ms);
  EXPECT_GE(tally.ignored.load(), BAD_REQUESTS / 2) << "the bad requests were answered meanwhile";

  callback_sent = true;
  const auto sent_at = Clock::now();
  std::string answer;
  try {
    answer = ask(port, "GET /?code=flood-ok&state=" + STATE + " HTTP/1.1\r\n\r\n");
  } catch (const std::runtime_error& error) {
    ADD_FAILURE() << error.what();
  }
  const auto waited = Clock::now() - sent_at;
  EXPECT_EQ(answer, response_with(orvantis::signin::loopback_done_html()));
  EXPECT_LT(waited, limits.request_wait + 3s)
      << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";

  for (std::thread& flooder : flooders) flooder.join();
  EXPECT_TRUE(recorder->wait_released());
  loop.join();

  EXPECT_EQ(tally.ignored + tally.cut_off, BAD_REQUESTS);
  EXPECT_EQ(tally.wrong_answers.load(), 0);
  EXPECT_EQ(tally.cut_off_too_early.load(), 0) << "no bad request went unanswered while the session lasted";
  const auto events = recorder->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second, nlohmann::json({{"code", "flood-ok"}, {"state", STATE}}));
  // The stalled clients are told the session is over rather than left hanging.
  for (const Client& client : slow)
    EXPECT_EQ(client.receive_all(), response_with(orvantis::signin::ignored_page()));
  EXPECT_TRUE(refused(port));
}

}  // namespace
