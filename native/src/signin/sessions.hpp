#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "signin/callback_loop.hpp"
#include "signin/listener_bounds.hpp"
#include "signin/loopback_socket.hpp"
#include "webshell/app/events.hpp"
#include "webshell/base/unique_fd.hpp"

namespace orvantis::signin {

// Opens a session's listening socket; an empty descriptor means it could not be opened.
using ListenerOpener = std::function<webshell::UniqueFd()>;

// The sign-in sessions of the application, and the owner of their threads. Each session
// is a thread serving its listening socket (auth_callback_loop) until the browser's
// callback completes it or the session is stopped: when a start would pass `limit`, the
// oldest session still open is stopped first, and its port refuses connections from then
// on; the page is told nothing. Dropping the object stops every session and joins its
// thread. Safe to use from any thread except the sessions' own.
class SignInSessions {
 public:
  explicit SignInSessions(std::size_t limit = MAX_OPEN_SESSIONS, ExchangeLimits exchange = {});
  ~SignInSessions();
  SignInSessions(const SignInSessions&) = delete;
  SignInSessions& operator=(const SignInSessions&) = delete;

  // Handler of the page's "desktop-auth-start": starts a session with the payload's request
  // id (request_id_of). A bad payload never stops the session.
  void on_desktop_auth_start(std::shared_ptr<const webshell::EventSink> app, std::string_view payload);

  // Starts one sign-in session: draws the state and the verifier, opens the listening
  // socket, starts the thread that serves it and tells the page all of it in
  // "desktop-auth-started" (challenge, port, requestId, state, verifier). When the socket
  // cannot be opened, or no thread can be started, the page gets
  // {"error":"bind_failed","requestId":...} instead and nothing stays open. Returns at
  // once, after stopping the oldest session when there is no room; nothing waits on the
  // network. Throws std::runtime_error, before anything is sent, in the unheard-of case
  // that the system's random source or SHA-256 fails.
  void start(std::shared_ptr<const webshell::EventSink> app, std::string request_id,
             const ListenerOpener& open_listener = open_loopback_listener);

  // Sessions whose threads still run.
  std::size_t open_count();

 private:
  struct Session;

  // Joins the sessions that completed; the caller holds the lock.
  void reap_finished();

  const std::size_t limit_;
  const ExchangeLimits exchange_;
  std::mutex mutex_;
  std::deque<std::unique_ptr<Session>> sessions_;  // oldest first
};

}  // namespace orvantis::signin
