#include "signin/sessions.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "signin/challenge.hpp"
#include "signin/random_hex.hpp"
#include "signin/start_payload.hpp"

namespace orvantis::signin {
namespace {

// Events that cannot be delivered are dropped: the page is the only one who could be told.
void send(const webshell::EventSink& app, std::string_view event, const nlohmann::json& payload) {
  try {
    app.emit(event, payload);
  } catch (...) {
  }
}

}  // namespace

// One session's thread and the descriptor that stops it. Stopping and joining happen when
// it is dropped, so a session never outlives its owner.
struct SignInSessions::Session {
  webshell::UniqueFd stop;
  std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;

  void signal_stop() const {
    const std::uint64_t one = 1;
    // An eventfd write only fails when the counter would overflow: it is readable then too.
    [[maybe_unused]] const ssize_t written = ::write(stop.get(), &one, sizeof one);
  }

  ~Session() {
    if (!thread.joinable()) return;
    signal_stop();
    // A thread cannot wait for itself; stopped, it ends on its own.
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();
    else
      thread.join();
  }
};

SignInSessions::SignInSessions(std::size_t limit, ExchangeLimits exchange)
    : limit_(limit == 0 ? 1 : limit), exchange_(exchange) {}

SignInSessions::~SignInSessions() {
  std::deque<std::unique_ptr<Session>> all;
  {
    std::lock_guard lock(mutex_);
    all.swap(sessions_);
  }
  // Every thread is told to stop first, so that they wind down side by side.
  for (const auto& session : all) session->signal_stop();
}

void SignInSessions::on_desktop_auth_start(std::shared_ptr<const webshell::EventSink> app,
                                           std::string_view payload) {
  start(std::move(app), request_id_of(payload));
}

void SignInSessions::reap_finished() {
  std::erase_if(sessions_, [](const std::unique_ptr<Session>& s) { return s->finished->load(); });
}

std::size_t SignInSessions::open_count() {
  std::lock_guard lock(mutex_);
  reap_finished();
  return sessions_.size();
}

void SignInSessions::start(std::shared_ptr<const webshell::EventSink> app, std::string request_id,
                           const ListenerOpener& open_listener) {
  std::string state = random_hex();
  const std::string verifier = random_hex();
  const std::string challenge = challenge_for(verifier);

  // Room first, so the descriptors and the thread of the oldest session are free before
  // this one takes its own. It is stopped outside the lock: its thread may take a moment.
  std::vector<std::unique_ptr<Session>> stopped;
  {
    std::lock_guard lock(mutex_);
    reap_finished();
    while (sessions_.size() >= limit_) {
      stopped.push_back(std::move(sessions_.front()));
      sessions_.pop_front();
    }
  }
  stopped.clear();

  auto failed = [&] {
    send(*app, "desktop-auth-started", {{"error", "bind_failed"}, {"requestId", request_id}});
  };
  webshell::UniqueFd listener = open_listener();
  auto session = std::make_unique<Session>();
  session->stop = webshell::UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!listener || !session->stop) return failed();
  const std::uint16_t port = local_port(listener.get());

  try {
    // Listening already, so a browser that connects before the page hears of the port is
    // queued; the thread runs before the page is told, so a failure to start it is told.
    session->thread = std::thread(
        [app, state, exchange = exchange_, stop = session->stop.get(),
         finished = session->finished](webshell::UniqueFd socket) mutable {
          auth_callback_loop(std::move(app), std::move(state), std::move(socket), exchange, stop);
          finished->store(true);
        },
        std::move(listener));
  } catch (const std::system_error&) {
    return failed();
  }
  {
    std::lock_guard lock(mutex_);
    sessions_.push_back(std::move(session));
    // Another thread may have started one meanwhile.
    while (sessions_.size() > limit_) {
      stopped.push_back(std::move(sessions_.front()));
      sessions_.pop_front();
    }
  }
  stopped.clear();
  send(*app, "desktop-auth-started",
       {{"challenge", challenge},
        {"port", port},
        {"requestId", request_id},
        {"state", state},
        {"verifier", verifier}});
}

}  // namespace orvantis::signin
