// The signin-probe tool driven from outside, as a person with curl would.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "signin/loopback_page.hpp"
#include "signin_test_support.hpp"

// Passed whole to the probe, so that it builds the completion page in the same language as this
// test, which compares the two.
extern char** environ;

namespace {

using namespace signin_test;

// A running signin-probe whose standard output is read line by line.
class Probe {
 public:
  explicit Probe(std::vector<std::string> args) : program_(SIGNIN_PROBE), args_(std::move(args)) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{program_.data()};
    for (auto& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the pipe would still have a writer after the probe ends, and line() would wait
    // out its timeout instead of seeing the end of output.
    close(out[1]);
    output_ = out[0];
    if (spawned != 0) throw std::runtime_error("cannot start signin-probe");
  }
  ~Probe() {
    // Stops and reaps a probe that a failed test left running. The check matters because pid_ is
    // -1 once reaped, and kill with -1 signals every process the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(output_);
  }

  // The next line of output, or nothing when the probe ends or is silent for too long.
  std::optional<std::string> line() {
    // One read may bring half a line or several, so whatever follows the first newline stays in
    // buffered_ for the next call. The timeout starts afresh with each read.
    while (true) {
      if (auto end = buffered_.find('\n'); end != std::string::npos) {
        std::string next = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return next;
      }
      pollfd readable{output_, POLLIN, 0};
      if (poll(&readable, 1, static_cast<int>(PATIENCE.count() * 1000)) <= 0) return std::nullopt;
      char chunk[1024];
      const ssize_t n = read(output_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // The exit status, waiting for the probe to end for up to PATIENCE.
  std::optional<int> exit_status() {
    // Readable once the process has ended. (Debian 12's <sys/pidfd.h> cannot be used from C++.)
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (ended < 0) return std::nullopt;
    pollfd readable{ended, POLLIN, 0};
    const bool in_time = poll(&readable, 1, static_cast<int>(PATIENCE.count() * 1000)) > 0;
    close(ended);
    int status = 0;
    if (!in_time || waitpid(pid_, &status, 0) != pid_) return std::nullopt;
    // Already reaped, so the destructor must not signal this number again. After a timeout pid_ is
    // kept, and the destructor kills the probe.
    pid_ = -1;
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
  }

  // Only for a probe that exit_status() has not yet reaped, since that leaves pid_ at -1.
  void stop() const { kill(pid_, SIGTERM); }

 private:
  std::string program_;
  std::vector<std::string> args_;
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffered_;
};

TEST(SigninProbe, PrintsTheSessionAndEndsWhenItCompletes) {
  Probe probe({"probe-1"});
  auto first = probe.line();
  ASSERT_TRUE(first);
  const auto started = nlohmann::json::parse(*first);
  EXPECT_EQ(started.at("requestId"), "probe-1");
  const auto port = started.at("port").get<std::uint16_t>();
  const auto state = started.at("state").get<std::string>();

  EXPECT_EQ(ask(port, "GET /?code=nope HTTP/1.1\r\n\r\n"), response_with(orvantis::signin::ignored_page()));
  EXPECT_EQ(ask(port, "GET /callback?code=c%20d&state=" + state + " HTTP/1.1\r\n\r\n"),
            response_with(orvantis::signin::loopback_done_html()));
  auto second = probe.line();
  ASSERT_TRUE(second);
  // Compared as text, which works because nlohmann::json sorts its keys: code before state, event
  // before payload.
  EXPECT_EQ(*second,
            nlohmann::json({{"event", "desktop-auth-code"}, {"payload", {{"code", "c d"}, {"state", state}}}})
                .dump());
  EXPECT_EQ(probe.exit_status(), 0);
  EXPECT_TRUE(refused(port));
}

TEST(SigninProbe, EndsOnSigterm) {
  Probe probe({});
  // Having this line proves that the signal handlers are in place, as the probe installs them
  // before it starts the session. An earlier SIGTERM could kill it outright, and exit_status()
  // would then return nothing.
  auto first = probe.line();
  ASSERT_TRUE(first);
  EXPECT_EQ(nlohmann::json::parse(*first).at("requestId"), "");
  probe.stop();
  EXPECT_EQ(probe.exit_status(), 0);
}

}  // namespace
