#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "signin/loopback_socket.hpp"
#include "webshell/events.hpp"
#include "webshell/unique_fd.hpp"

namespace orvantis::signin {

// Opens a session's listening socket; an empty descriptor means it could not be opened.
using ListenerOpener = std::function<webshell::UniqueFd()>;

// Handler of the page's "desktop-auth-start": starts a session with the payload's request
// id (request_id_of). A bad payload never stops the session.
void on_desktop_auth_start(std::shared_ptr<const webshell::EventSink> app, std::string_view payload);

// Starts one sign-in session: draws the state and the verifier, opens the listening socket
// and tells the page all of it in "desktop-auth-started" (challenge, port, requestId,
// state, verifier), then leaves the socket, the state and `app` to a detached thread that
// runs the callback loop. When the socket cannot be opened the page gets
// {"error":"bind_failed","requestId":...} instead and no thread is started. Returns at
// once; nothing waits on the network. Ends the process with "failed to spawn thread" when
// the thread cannot be started; throws std::runtime_error, before anything is sent, in the
// unheard-of case that the system's random source or SHA-256 fails.
void start_auth_listener(std::shared_ptr<const webshell::EventSink> app, std::string request_id,
                         const ListenerOpener& open_listener = open_loopback_listener);

}  // namespace orvantis::signin
