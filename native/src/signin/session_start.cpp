#include "signin/session_start.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "signin/callback_loop.hpp"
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

void on_desktop_auth_start(std::shared_ptr<const webshell::EventSink> app, std::string_view payload) {
  start_auth_listener(std::move(app), request_id_of(payload));
}

void start_auth_listener(std::shared_ptr<const webshell::EventSink> app, std::string request_id,
                         const ListenerOpener& open_listener) {
  std::string state = random_hex();
  const std::string verifier = random_hex();
  const std::string challenge = challenge_for(verifier);

  webshell::UniqueFd listener = open_listener();
  if (!listener) {
    send(*app, "desktop-auth-started", {{"error", "bind_failed"}, {"requestId", request_id}});
    return;
  }
  // Listening already, so a browser that connects before the thread runs is queued.
  send(*app, "desktop-auth-started",
       {{"challenge", challenge},
        {"port", local_port(listener.get())},
        {"requestId", request_id},
        {"state", state},
        {"verifier", verifier}});

  try {
    std::thread(auth_callback_loop, std::move(app), std::move(state), std::move(listener), ExchangeLimits{})
        .detach();
  } catch (const std::system_error&) {
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
}

}  // namespace orvantis::signin
