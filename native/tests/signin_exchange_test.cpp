// The callback exchange over real sockets on 127.0.0.1, one listener thread per test
// session, joined at the end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "signin/callback_loop.hpp"
#include "signin/loopback_page.hpp"
#include "signin/loopback_socket.hpp"
#include "signin_test_support.hpp"

namespace {

using namespace signin_test;
using orvantis::signin::ExchangeLimits;

const std::string STATE = "5f0c9a27e4b1d83c6a0f92e7b4d1c85a3e6f09b2d7c4a1e8f5b3c06d9a2e7f41";

// One session's callback loop on its own thread. A session the test leaves open is
// completed at the end, so that the thread can be joined.
class LoopSession {
 public:
  explicit LoopSession(ExchangeLimits limits = {}) {
    webshell::UniqueFd listener = orvantis::signin::open_loopback_listener();
    if (!listener) throw std::runtime_error("no loopback listener");
    port = orvantis::signin::local_port(listener.get());
    thread_ = std::thread(orvantis::signin::auth_callback_loop, recorder->handle(), STATE,
                          std::move(listener), limits,
                          /*stop=*/-1);
  }
  ~LoopSession() {
    if (!ended_) ask(port, "GET /?code=end&state=" + STATE + " HTTP/1.1\r\n\r\n");
    if (thread_.joinable()) thread_.join();
  }

  // Waits for the thread to end, then says whether it sent the one "desktop-auth-code".
  bool ended_with_one_code() {
    ended_ = recorder->wait_released();
    if (!ended_) return false;
    thread_.join();
    const auto events = recorder->events();
    return events.size() == 1 && events[0].first == "desktop-auth-code";
  }

  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::uint16_t port = 0;

 private:
  std::thread thread_;
  bool ended_ = false;
};

const std::string IGNORED = response_with(orvantis::signin::ignored_page());

TEST(CallbackExchange, CallbackWithTheStateGetsTheCompletionPageAndEndsTheSession) {
  // Set before any thread starts: the completion page is built in the system's language.
  const char* old_lc_all = std::getenv("LC_ALL");
  const std::optional<std::string> saved = old_lc_all ? std::optional<std::string>(old_lc_all) : std::nullopt;
  ASSERT_EQ(setenv("LC_ALL", "sv_SE.UTF-8", 1), 0);
  const std::string completion = response_with(orvantis::signin::loopback_done_html());
  ASSERT_NE(completion.find("<html lang=\"sv\">"), std::string::npos);
  ASSERT_NE(completion.find("Content-Length: 366\r\n"), std::string::npos);

  struct Case {
    std::string request;
    std::string code;
  };
  const Case cases[] = {
      {"GET /?code=abc&state=" + STATE + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "abc"},
      {"POST /anything?state=" + STATE + "&code=x HTTP/1.0\r\n\r\n", "x"},
      {"GET /?code=abc&state=" + STATE, "abc"},  // no version, no line end: the peer's close ends it
      {"GET /done?code=&state=" + STATE + " HTTP/1.1\n\n", ""},
      {"GET /?code=a%2Fb+c%2Bd%C3%A5&state=" + STATE + " HTTP/1.1\r\n\r\n", "a/b c+d\xC3\xA5"},
      {"GET /?state=wrong&state=" + STATE + "&code=c HTTP/1.1\r\n\r\n", "c"},
  };
  for (const Case& c : cases) {
    LoopSession session;
    EXPECT_EQ(ask(session.port, c.request), completion) << c.request;
    auto payload = session.recorder->wait_for("desktop-auth-code");
    ASSERT_TRUE(payload) << c.request;
    EXPECT_EQ(payload->dump(), nlohmann::json({{"code", c.code}, {"state", STATE}}).dump()) << c.request;
    EXPECT_TRUE(payload->dump().starts_with("{\"code\":")) << "code first, then state";
    EXPECT_TRUE(session.ended_with_one_code()) << c.request;
    EXPECT_TRUE(refused(session.port)) << c.request;
  }
  if (saved)
    setenv("LC_ALL", saved->c_str(), 1);
  else
    unsetenv("LC_ALL");
}

TEST(CallbackExchange, EveryOtherRequestIsIgnoredAndTheSessionStaysOpen) {
  LoopSession session;
  std::string upper_state = STATE;
  for (char& ch : upper_state) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::string requests[] = {
      "GET /?code=abc&state=0000 HTTP/1.1\r\n\r\n",
      "GET /?code=abc&state=" + upper_state + " HTTP/1.1\r\n\r\n",
      "GET /?code=abc&state=" + STATE + "0 HTTP/1.1\r\n\r\n",
      "GET /?code=abc&state= HTTP/1.1\r\n\r\n",
      "GET /?state=" + STATE + " HTTP/1.1\r\n\r\n",
      "GET /?code=abc HTTP/1.1\r\n\r\n",
      "GET /?code=abc&state=" + STATE + "&state=wrong HTTP/1.1\r\n\r\n",
      "GET /?code=abc&State=" + STATE + " HTTP/1.1\r\n\r\n",
      "GET /?code=abc&%73tate=" + STATE + " HTTP/1.1\r\n\r\n",
      "GET /?code=abc&state HTTP/1.1\r\n\r\n",
      "GET /callback HTTP/1.1\r\nReferer: /?code=abc&state=" + STATE + "\r\n\r\n",
      "GET\r\n/?code=abc&state=" + STATE + "\r\n\r\n",
      "\xFF\xFE\r\n\r\n",
      "",
  };
  for (const std::string& request : requests) EXPECT_EQ(ask(session.port, request), IGNORED) << request;

  {  // A client that resets the connection before it is answered costs one failed write.
    auto gone = connected(session.port);
    ASSERT_TRUE(gone);
    linger reset_on_close{1, 0};
    ASSERT_EQ(setsockopt(gone->fd(), SOL_SOCKET, SO_LINGER, &reset_on_close, sizeof reset_on_close), 0);
  }
  EXPECT_TRUE(session.recorder->events().empty());
  EXPECT_EQ(ask(session.port, "GET /?code=late&state=" + STATE + " HTTP/1.1\r\n\r\n"),
            response_with(orvantis::signin::loopback_done_html()));
  EXPECT_TRUE(session.ended_with_one_code());
}

TEST(CallbackExchange, SilentClientIsAnsweredIgnoredPastItsBoundAndTheSessionGoesOn) {
  LoopSession session(ExchangeLimits{.request_wait = std::chrono::milliseconds(300)});
  auto silent = connected(session.port);
  ASSERT_TRUE(silent);
  EXPECT_TRUE(silent->answers_within(PATIENCE));
  EXPECT_EQ(silent->receive_all(), IGNORED);
  EXPECT_TRUE(session.recorder->events().empty());
  EXPECT_EQ(ask(session.port, "GET /?code=abc&state=" + STATE + " HTTP/1.1\r\n\r\n"),
            response_with(orvantis::signin::loopback_done_html()));
  EXPECT_TRUE(session.ended_with_one_code());
}

TEST(CallbackExchange, SilentClientDoesNotHoldUpTheCallbackAndIsToldTheSessionIsOver) {
  LoopSession session;  // the program's own bound of 5 s
  auto silent = connected(session.port);
  ASSERT_TRUE(silent);
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(ask(session.port, "GET /?code=abc&state=" + STATE + " HTTP/1.1\r\n\r\n"),
            response_with(orvantis::signin::loopback_done_html()));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, ExchangeLimits{}.request_wait - std::chrono::seconds(1))
      << "not queued behind it";
  EXPECT_EQ(silent->receive_all(), IGNORED);
  EXPECT_TRUE(session.ended_with_one_code());
}

TEST(CallbackExchange, RequestLineWrittenInTwoPiecesIsAccepted) {
  LoopSession session;
  auto client = connected(session.port);
  ASSERT_TRUE(client);
  client->send("GET /?code=abc&sta");
  // A server that answered what it had read so far would answer now, with "Ignored.".
  EXPECT_FALSE(client->answers_within(std::chrono::milliseconds(200)));
  client->send("te=" + STATE + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(client->receive_all(), response_with(orvantis::signin::loopback_done_html()));
  auto payload = session.recorder->wait_for("desktop-auth-code");
  ASSERT_TRUE(payload);
  EXPECT_EQ((*payload)["code"], "abc");
  EXPECT_TRUE(session.ended_with_one_code());
}

TEST(CallbackExchange, OnlyTheFirst8192BytesOfARequestAreRead) {
  LoopSession session;
  {
    // The state pair starts just past the buffer; the server may answer and close before
    // the client has sent all, so only the outcome counts here, not the answer.
    std::string request = "GET /?code=c&pad=";
    request.append(8192 - request.size(), 'x').append("&state=" + STATE + " HTTP/1.1\r\n\r\n");
    auto client = connected(session.port);
    ASSERT_TRUE(client);
    client->send(request);
    client->receive_all();
  }
  EXPECT_EQ(ask(session.port, "GET /?code=c&state=0 HTTP/1.1\r\n\r\n"), IGNORED) << "still serving";
  EXPECT_TRUE(session.recorder->events().empty());
}

double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(CallbackExchange, FailingAcceptPausesInsteadOfSpinningAndRecovers) {
  webshell::UniqueFd listener = orvantis::signin::open_loopback_listener();
  ASSERT_TRUE(listener);
  // The test's own descriptor of the session's socket, to break it and mend it.
  const webshell::UniqueFd same_socket(dup(listener.get()));
  ASSERT_TRUE(same_socket);
  auto recorder = std::make_shared<Recorder>();
  std::thread loop(orvantis::signin::auth_callback_loop, recorder->handle(), STATE, std::move(listener),
                   ExchangeLimits{}, /*stop=*/-1);

  // Shutting a listening socket down stops it listening: every accept, the one waiting
  // now included, fails with EINVAL until it listens again.
  ASSERT_EQ(shutdown(same_socket.get(), SHUT_RDWR), 0);
  const double cpu_before = process_cpu_seconds();
  // A measuring window, not a synchronisation: a loop that retried at once would keep a
  // core busy for most of it.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const double cpu_used = process_cpu_seconds() - cpu_before;
  EXPECT_LT(cpu_used, 0.1);

  // Listening again (on a new port, the old one was given up) mends it; the loop goes on.
  ASSERT_EQ(listen(same_socket.get(), 128), 0);
  const std::uint16_t port = orvantis::signin::local_port(same_socket.get());
  EXPECT_EQ(ask(port, "GET /?code=abc&state=" + STATE + " HTTP/1.1\r\n\r\n"),
            response_with(orvantis::signin::loopback_done_html()));
  EXPECT_TRUE(recorder->wait_released());
  loop.join();
  EXPECT_TRUE(recorder->wait_for("desktop-auth-code"));
}

}  // namespace
