#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "signin/listener_bounds.hpp"
#include "webshell/app/events.hpp"
#include "webshell/base/unique_fd.hpp"

namespace orvantis::signin {

// Bounds of the callback exchange. The defaults are the program's (listener_bounds.hpp);
// tests shorten them.
struct ExchangeLimits {
  // Time a connection has, from being accepted, to deliver its request line (after it, a
  // silent client gets the "Ignored." page), and then to take its answer.
  std::chrono::milliseconds request_wait = REQUEST_WAIT;
  // Pause after a failed accept, so that a lasting failure (no file descriptors left, say)
  // cannot spin a core.
  std::chrono::milliseconds accept_pause{100};
};

// Serves the session's listening socket until a request carries a "code" and the expected
// state: that one gets the completion page and its code goes to the page in
// "desktop-auth-code"; every other request gets the "Ignored." page. Connections are read
// side by side on this one thread, each within its own request_wait, so slow or silent
// clients cannot queue the browser behind them. Once the code is sent, whoever else is
// still connected gets the "Ignored." page (as far as the socket takes it at once), every
// socket is closed and the call returns, so later connections are refused.
// It also returns as soon as `stop` (a descriptor it polls, not owns; -1 for none) becomes
// readable, closing every socket, so that its owner can end the session at any time and
// join the thread promptly. Owns all else it is given; meant to be a thread's whole work.
void auth_callback_loop(std::shared_ptr<const webshell::EventSink> app, std::string expected_state,
                        webshell::UniqueFd listener, ExchangeLimits limits, int stop);

}  // namespace orvantis::signin
