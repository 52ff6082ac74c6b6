// signin-probe [REQUEST_ID]: runs one desktop sign-in session without a window, so that a
// person or a test in any language can try the loopback exchange from outside (with curl,
// say). Prints the "desktop-auth-started" payload as one JSON line on standard output,
// then one line {"event": NAME, "payload": ...} for each further event of the session.
// Exits 0 once the session has completed (or on SIGTERM or SIGINT), and 1 when the
// listening socket could not be opened ("bind_failed").
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "signin/sessions.hpp"

namespace {

int wake_pipe[2] = {-1, -1};  // written by the signal handler and by the session's end

void wake(char why) {
  // Async-signal-safe; a full pipe already holds a reason to wake.
  [[maybe_unused]] ssize_t ignored = write(wake_pipe[1], &why, 1);
}

extern "C" void on_stop_signal(int) {
  wake('s');
}

class PrintingSink : public webshell::EventSink {
 public:
  bool emit(std::string_view event, const nlohmann::json& payload) const override {
    std::string line = event == "desktop-auth-started"
                           ? payload.dump()
                           : nlohmann::json{{"event", event}, {"payload", payload}}.dump();
    line.push_back('\n');
    std::lock_guard lock(mutex_);
    if (event == "desktop-auth-started" && payload.contains("error")) bind_failed_ = true;
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fflush(stdout) == 0;
  }
  bool bind_failed() const {
    std::lock_guard lock(mutex_);
    return bind_failed_;
  }

 private:
  mutable std::mutex mutex_;
  mutable bool bind_failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs("usage: signin-probe [REQUEST_ID]\n", stderr);
    return 2;
  }
  if (pipe2(wake_pipe, O_CLOEXEC) != 0) {
    std::perror("signin-probe: pipe");
    return 1;
  }
  struct sigaction stop {};
  stop.sa_handler = on_stop_signal;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  auto sink = std::make_shared<PrintingSink>();
  // The session lets go of its handle when its thread ends, or at once if none started.
  std::shared_ptr<const webshell::EventSink> handle(sink.get(),
                                                    [sink](const webshell::EventSink*) { wake('e'); });
  orvantis::signin::SignInSessions sessions(1);
  sessions.start(std::move(handle), argc == 2 ? argv[1] : "");

  char why = 0;
  while (read(wake_pipe[0], &why, 1) < 0 && errno == EINTR) {
  }
  return why == 'e' && sink->bind_failed() ? 1 : 0;
}
