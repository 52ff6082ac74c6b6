// Whole sign-in sessions as the page starts them: each session's thread is watched through
// the handle it holds, which it lets go when it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <set>

#include "signin/challenge.hpp"
#include "signin/loopback_page.hpp"
#include "signin/sessions.hpp"
#include "signin_test_support.hpp"

namespace {

using namespace signin_test;
using orvantis::signin::SignInSessions;

struct Started {
  std::uint16_t port;
  std::string state;
  std::string verifier;
};

Started started_session(const nlohmann::json& payload) {
  return {payload.at("port").get<std::uint16_t>(), payload.at("state").get<std::string>(),
          payload.at("verifier").get<std::string>()};
}

// Completes the session with a valid callback and checks that it ends after one code.
void complete(const Started& session, Recorder& recorder) {
  EXPECT_EQ(ask(session.port, "GET /?code=done&state=" + session.state + " HTTP/1.1\r\n\r\n"),
            response_with(orvantis::signin::loopback_done_html()));
  EXPECT_TRUE(recorder.wait_released()) << "the listener thread ended";
  int codes = 0;
  for (const auto& [event, payload] : recorder.events())
    if (event == "desktop-auth-code") {
      ++codes;
      EXPECT_EQ(payload, nlohmann::json({{"code", "done"}, {"state", session.state}}));
    }
  EXPECT_EQ(codes, 1);
  EXPECT_TRUE(refused(session.port));
}

TEST(SignInSession, StartedEventDescribesTheListeningSession) {
  SignInSessions sessions;
  auto recorder = std::make_shared<Recorder>();
  sessions.start(recorder->handle(), "req-1");
  auto payload = recorder->wait_for("desktop-auth-started");
  ASSERT_TRUE(payload);
  const Started session = started_session(*payload);
  const std::string challenge = payload->value("challenge", "");
  for (const std::string& value : {challenge, session.state, session.verifier})
    EXPECT_TRUE(is_lower_hex64(value)) << value;
  EXPECT_EQ(challenge, orvantis::signin::challenge_for(session.verifier));
  EXPECT_GT(session.port, 0);
  // Members in ascending order of their names, the port a JSON number.
  EXPECT_EQ(payload->dump(), R"({"challenge":")" + challenge + R"(","port":)" + std::to_string(session.port) +
                                 R"(,"requestId":"req-1","state":")" + session.state + R"(","verifier":")" +
                                 session.verifier + R"("})");
  EXPECT_NE(session.state, session.verifier);
  complete(session, *recorder);
}

TEST(SignInSession, EachStartOpensItsOwnSession) {
  auto first = std::make_shared<Recorder>();
  auto second = std::make_shared<Recorder>();
  SignInSessions sessions;
  sessions.start(first->handle(), "a");
  sessions.start(second->handle(), "b");
  auto a = first->wait_for("desktop-auth-started");
  auto b = second->wait_for("desktop-auth-started");
  ASSERT_TRUE(a && b);
  const Started one = started_session(*a);
  const Started two = started_session(*b);
  EXPECT_NE(one.port, two.port);
  EXPECT_NE(one.state, two.state);
  EXPECT_NE(one.verifier, two.verifier);
  // The state of one session completes nothing in the other.
  EXPECT_EQ(ask(two.port, "GET /?code=x&state=" + one.state + " HTTP/1.1\r\n\r\n"),
            response_with(orvantis::signin::ignored_page()));
  complete(two, *second);
  complete(one, *first);
}

TEST(SignInSession, RequestIdComesFromAStringMemberOrIsEmpty) {
  struct Case {
    const char* payload;
    const char* request_id;
  };
  const Case cases[] = {
      {R"({"requestId":"r-42"})", "r-42"},
      {R"({"requestId":"r-42","provider":"x","port":1})", "r-42"},  // only the id is echoed
      {R"({"requestId":""})", ""},
      {R"({"requestId":"\u00e5\n"})", "\xC3\xA5\n"},
      {"null", ""},
      {R"("r-42")", ""},
      {"42", ""},
      {R"({"requestId":42})", ""},
      {R"({"requestId":null})", ""},
      {R"({"requestID":"r-42"})", ""},
      {R"([{"requestId":"r-42"}])", ""},
      {"not json", ""},
      {R"({"requestId":"r-42"} trailing)", ""},
      {"", ""},
  };
  SignInSessions sessions;
  for (const Case& c : cases) {
    auto recorder = std::make_shared<Recorder>();
    sessions.on_desktop_auth_start(recorder->handle(), c.payload);
    auto payload = recorder->wait_for("desktop-auth-started");
    ASSERT_TRUE(payload) << c.payload;
    EXPECT_EQ(payload->size(), 5u) << c.payload;
    EXPECT_EQ(payload->value("requestId", "(missing)"), c.request_id) << c.payload;
    complete(started_session(*payload), *recorder);
  }
}

TEST(SignInSession, SocketThatCannotBeOpenedIsReportedAsBindFailed) {
  SignInSessions sessions;
  auto recorder = std::make_shared<Recorder>();
  sessions.start(recorder->handle(), "r-7", [] { return webshell::UniqueFd(); });
  EXPECT_TRUE(recorder->wait_released()) << "no thread holds the handle";
  const auto events = recorder->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "desktop-auth-started");
  EXPECT_EQ(events[0].second.dump(), R"({"error":"bind_failed","requestId":"r-7"})");
}

// Sessions past the bound: the oldest are closed, on real sockets, and the process holds no
// more descriptors or threads than it did with the bound reached.
TEST(SignInSessionBound, StartsPastTheBoundCloseTheOldestAndKeepTheProcessFlat) {
  constexpr std::size_t BOUND = 4;
  start_a_thread_once();
  const std::size_t threads_before = running_threads();
  const std::size_t descriptors_before = open_descriptors();
  std::vector<std::shared_ptr<Recorder>> recorders;
  std::vector<std::uint16_t> ports;
  {
    SignInSessions sessions(BOUND);
    auto start = [&] {
      recorders.push_back(std::make_shared<Recorder>());
      sessions.start(recorders.back()->handle(), "r");
      auto payload = recorders.back()->wait_for("desktop-auth-started");
      ASSERT_TRUE(payload && payload->contains("port"));
      ports.push_back(payload->at("port").get<std::uint16_t>());
    };
    for (std::size_t i = 0; i < BOUND; ++i) start();
    const std::size_t threads_full = running_threads();
    const std::size_t descriptors_full = open_descriptors();
    EXPECT_EQ(threads_full, threads_before + BOUND);
    EXPECT_EQ(descriptors_full, descriptors_before + 2 * BOUND) << "a listener and a stop descriptor each";

    for (std::size_t i = 0; i < 50 * BOUND; ++i) start();
    EXPECT_EQ(sessions.open_count(), BOUND);
    EXPECT_EQ(settled_at(running_threads, threads_full), threads_full);
    EXPECT_EQ(settled_at(open_descriptors, descriptors_full), descriptors_full);

    const std::set<std::uint16_t> live(ports.end() - BOUND, ports.end());
    for (std::size_t i = 0; i < ports.size(); ++i) {
      if (i + BOUND >= ports.size()) {
        EXPECT_TRUE(connected(ports[i])) << "a newest session answers";
      } else {
        // The system may give a closed session's port to a newer one.
        if (!live.contains(ports[i])) {
          EXPECT_TRUE(refused(ports[i])) << "an oldest session refuses";
        }
        EXPECT_TRUE(recorders[i]->wait_released()) << "its thread has ended";
      }
    }
    // Only the "started" events: a closed session tells the page nothing.
    for (const auto& recorder : recorders) EXPECT_EQ(recorder->events().size(), 1u);
  }
  // Dropping the owner ends every session and joins its thread.
  for (const auto& recorder : recorders) EXPECT_TRUE(recorder->wait_released());
  EXPECT_EQ(settled_at(running_threads, threads_before), threads_before);
  EXPECT_EQ(settled_at(open_descriptors, descriptors_before), descriptors_before);
}

TEST(SignInSessionBound, ClosingASessionEndsItAtOnceWhatEverItsClientsAreDoing) {
  SignInSessions sessions(1);
  auto oldest = std::make_shared<Recorder>();
  sessions.start(oldest->handle(), "old");
  auto payload = oldest->wait_for("desktop-auth-started");
  ASSERT_TRUE(payload);
  // A client in the middle of a request: the session would wait for it for seconds.
  auto client = connected(payload->at("port").get<std::uint16_t>());
  ASSERT_TRUE(client);
  client->send("GET /?code=");

  const auto before = std::chrono::steady_clock::now();
  sessions.start(std::make_shared<Recorder>()->handle(), "new");
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << "the old session stopped promptly";
  EXPECT_TRUE(oldest->wait_released());
  EXPECT_EQ(client->receive_all(), "") << "its connection was closed, not answered";
}

TEST(SignInSessionBound, ACompletedSessionFreesItsPlace) {
  SignInSessions sessions(2);
  auto first = std::make_shared<Recorder>();
  auto second = std::make_shared<Recorder>();
  sessions.start(first->handle(), "a");
  sessions.start(second->handle(), "b");
  auto a = first->wait_for("desktop-auth-started");
  auto b = second->wait_for("desktop-auth-started");
  ASSERT_TRUE(a && b);
  complete(started_session(*a), *first);
  // The session's thread ends just after it has sent the code.
  for (int i = 0; i < 1000 && sessions.open_count() != 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sessions.open_count(), 1u);
  // A third start has room without closing the second.
  sessions.start(std::make_shared<Recorder>()->handle(), "c");
  EXPECT_TRUE(connected(started_session(*b).port));
  EXPECT_EQ(sessions.open_count(), 2u);
}

}  // namespace
