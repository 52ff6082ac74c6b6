#pragma once

// Every bound of the sign-in listener: the loopback HTTP server a page's sign-in starts, which
// the user's browser (or anything else on this machine) connects to. They keep a page that
// starts sessions without end, and local clients that connect without end or say nothing, to
// a fixed, small share of the process's threads and descriptors, while the browser's real
// callback still gets through. The bounds a page meets in its calls are webshell's
// (webshell/base/page_bounds.hpp).
#include <chrono>
#include <cstddef>

namespace orvantis::signin {

// Sign-in sessions open at once. A person signs in through one browser tab at a time; a few
// retries after closing a tab leave older sessions waiting, and 16 covers those with room to
// spare. Each session costs one thread, its listening socket, its stop descriptor and up to
// MAX_OPEN_CONNECTIONS; a start past it stops the oldest session.
inline constexpr std::size_t MAX_OPEN_SESSIONS = 16;
// Connections one session reads side by side; any more wait in the listener's backlog. Each
// one is given up on after REQUEST_WAIT, so a crowd of silent clients delays the browser's
// callback by about one REQUEST_WAIT, not by their number times it.
inline constexpr std::size_t MAX_OPEN_CONNECTIONS = 128;
// Time a connection has, from being accepted, to deliver its request line, and then to take
// its answer. After it, what has arrived is the whole request, so idle connections cannot
// hold up the browser's callback; a browser sends its request line at once.
inline constexpr std::chrono::milliseconds REQUEST_WAIT{5000};
// What is read of one request: only its request line is looked at, and a browser's callback
// line (the path, the code and the state) is a few hundred bytes.
inline constexpr std::size_t REQUEST_BUFFER_BYTES = 8192;

}  // namespace orvantis::signin
