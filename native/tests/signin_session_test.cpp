// Whole sign-in sessions as the page starts them: the detached listener thread is watched
// through the handle it holds, which it lets go when it ends.
#include <gtest/gtest.h>

#include "signin/challenge.hpp"
#include "signin/loopback_page.hpp"
#include "signin/session_start.hpp"
#include "signin_test_support.hpp"

namespace {

using namespace signin_test;
using orvantis::signin::on_desktop_auth_start;
using orvantis::signin::start_auth_listener;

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
  auto recorder = std::make_shared<Recorder>();
  start_auth_listener(recorder->handle(), "req-1");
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
  start_auth_listener(first->handle(), "a");
  start_auth_listener(second->handle(), "b");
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
  for (const Case& c : cases) {
    auto recorder = std::make_shared<Recorder>();
    on_desktop_auth_start(recorder->handle(), c.payload);
    auto payload = recorder->wait_for("desktop-auth-started");
    ASSERT_TRUE(payload) << c.payload;
    EXPECT_EQ(payload->size(), 5u) << c.payload;
    EXPECT_EQ(payload->value("requestId", "(missing)"), c.request_id) << c.payload;
    complete(started_session(*payload), *recorder);
  }
}

TEST(SignInSession, SocketThatCannotBeOpenedIsReportedAsBindFailed) {
  auto recorder = std::make_shared<Recorder>();
  start_auth_listener(recorder->handle(), "r-7", [] { return webshell::UniqueFd(); });
  EXPECT_TRUE(recorder->wait_released()) << "no thread holds the handle";
  const auto events = recorder->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "desktop-auth-started");
  EXPECT_EQ(events[0].second.dump(), R"({"error":"bind_failed","requestId":"r-7"})");
}

}  // namespace
