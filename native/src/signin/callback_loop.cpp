#include "signin/callback_loop.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>

#include "signin/callback_request.hpp"
#include "signin/http_response.hpp"
#include "signin/loopback_page.hpp"
#include "signin/utf8_text.hpp"

namespace orvantis::signin {
namespace {

constexpr std::size_t REQUEST_BUFFER_BYTES = 8192;

using Clock = std::chrono::steady_clock;

webshell::UniqueFd accept_next(int listener, std::chrono::milliseconds pause_after_failure) {
  while (true) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return webshell::UniqueFd(fd);
    if (errno != EINTR) std::this_thread::sleep_for(pause_after_failure);
  }
}

// The bytes of one request: read until the request line is complete (its first line
// feed), the buffer is full, the peer closes or fails, or the time is up. Only the request
// line is ever looked at, so nothing after it is waited for.
std::string read_request(int fd, std::chrono::milliseconds wait) {
  std::array<char, REQUEST_BUFFER_BYTES> buffer{};
  std::size_t filled = 0;
  const Clock::time_point deadline = Clock::now() + wait;
  while (filled < buffer.size()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = ::recv(fd, buffer.data() + filled, buffer.size() - filled, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    const bool line_complete =
        std::memchr(buffer.data() + filled, '\n', static_cast<std::size_t>(n)) != nullptr;
    filled += static_cast<std::size_t>(n);
    if (line_complete) break;
  }
  return std::string(buffer.data(), filled);
}

// Writes all of `bytes` or gives up: a browser that has gone away, or stopped reading for
// longer than the socket's send time-out, has no one to tell. MSG_NOSIGNAL keeps a closed
// connection from raising the broken-pipe signal.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void bound_writes(int fd, std::chrono::milliseconds wait) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
  timeval timeout{};
  timeout.tv_sec = static_cast<time_t>(seconds.count());
  timeout.tv_usec = static_cast<suseconds_t>(std::chrono::microseconds(wait - seconds).count());
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);  // unbounded if refused
}

}  // namespace

void auth_callback_loop(std::shared_ptr<const webshell::EventSink> app, std::string expected_state,
                        webshell::UniqueFd listener, ExchangeLimits limits) {
  while (true) {
    webshell::UniqueFd connection = accept_next(listener.get(), limits.accept_pause);
    bound_writes(connection.get(), limits.request_wait);
    const CallbackParams params =
        parse_callback_request(utf8_lossy(read_request(connection.get(), limits.request_wait)));
    const bool accepted = params.code && params.state && *params.state == expected_state;
    write_all(connection.get(), http_response(accepted ? loopback_done_html() : ignored_page()));
    if (!accepted) continue;

    try {
      app->emit("desktop-auth-code", {{"code", *params.code}, {"state", expected_state}});
    } catch (...) {
      // Not delivered, the same as a false return: the page simply never hears of it.
    }
    connection.reset();
    listener.reset();
    return;
  }
}

}  // namespace orvantis::signin
