#include "signin/callback_loop.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "signin/callback_request.hpp"
#include "signin/http_response.hpp"
#include "signin/listener_bounds.hpp"
#include "signin/loopback_page.hpp"
#include "signin/utf8_text.hpp"
#include "webshell/base/socket_io.hpp"

namespace orvantis::signin {
namespace {

using Clock = std::chrono::steady_clock;

// Where the connections start among the descriptors polled: after the listener and the stop.
constexpr std::size_t FIRST_CONNECTION = 2;

// One accepted connection: first its request is read, then its answer written, each
// within request_wait.
struct Connection {
  webshell::UniqueFd fd;
  Clock::time_point deadline;
  std::string request;
  std::string answer;  // empty while the request is being read
  std::size_t sent = 0;
};

// Takes in what has arrived. True when the request is whole: its request line is complete
// (a line feed came), the buffer is full, or the peer closed or failed. Only the request
// line is ever looked at, so nothing after it is waited for.
bool read_arrived(Connection& connection) {
  std::array<char, REQUEST_BUFFER_BYTES> chunk{};
  while (connection.request.size() < REQUEST_BUFFER_BYTES) {
    const ssize_t n =
        ::recv(connection.fd.get(), chunk.data(), REQUEST_BUFFER_BYTES - connection.request.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n <= 0) return true;
    const auto got = static_cast<std::size_t>(n);
    connection.request.append(chunk.data(), got);
    if (std::memchr(chunk.data(), '\n', got) != nullptr) return true;
  }
  return true;
}

// Sends what the socket takes now. True when the whole answer has gone or the peer can
// take no more: a browser that has gone away has no one to tell. MSG_NOSIGNAL keeps a
// closed connection from raising the broken-pipe signal.
bool send_some(Connection& connection) {
  while (connection.sent < connection.answer.size()) {
    const ssize_t n = ::send(connection.fd.get(), connection.answer.data() + connection.sent,
                             connection.answer.size() - connection.sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n <= 0) return true;
    connection.sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Accepts every connection waiting, up to the limit. A failure other than an empty queue
// pauses accepting, so that a lasting one (no file descriptors left, say) cannot spin a core.
void accept_waiting(int listener, const ExchangeLimits& limits, std::vector<Connection>& open,
                    Clock::time_point& accept_paused_until) {
  while (open.size() < MAX_OPEN_CONNECTIONS) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      open.push_back({webshell::UniqueFd(fd), Clock::now() + limits.request_wait, {}, {}, 0});
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) accept_paused_until = Clock::now() + limits.accept_pause;
    return;
  }
}

// Milliseconds until the earliest deadline, for poll; -1 when there is none.
int poll_timeout(const std::vector<Connection>& open, std::optional<Clock::time_point> accept_resumes) {
  std::optional<Clock::time_point> wake = accept_resumes;
  for (const Connection& connection : open)
    if (!wake || connection.deadline < *wake) wake = connection.deadline;
  if (!wake) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - Clock::now()).count();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
}

}  // namespace

void auth_callback_loop(std::shared_ptr<const webshell::EventSink> app, std::string expected_state,
                        webshell::UniqueFd listener, ExchangeLimits limits, int stop) {
  const std::string ignored = http_response(ignored_page());
  // Without it, a connection that gives up between poll and accept would block the loop.
  (void)webshell::set_nonblocking(listener.get());
  std::vector<Connection> open;
  std::vector<pollfd> watched;
  Clock::time_point accept_paused_until{};

  while (true) {
    const bool room = open.size() < MAX_OPEN_CONNECTIONS;
    const bool accepting = room && Clock::now() >= accept_paused_until;
    watched.assign({pollfd{accepting ? listener.get() : -1, POLLIN, 0}, pollfd{stop, POLLIN, 0}});
    for (const Connection& connection : open)
      watched.push_back(
          {connection.fd.get(), static_cast<short>(connection.answer.empty() ? POLLIN : POLLOUT), 0});
    const int ready =
        ::poll(watched.data(), watched.size(),
               poll_timeout(open, room && !accepting ? std::optional(accept_paused_until) : std::nullopt));
    if (ready < 0 && errno != EINTR) std::this_thread::sleep_for(limits.accept_pause);
    // Stopped: every socket closes as this returns, so the port refuses at once.
    if (ready > 0 && watched[1].revents != 0) return;

    for (std::size_t i = 0; i < open.size(); ++i) {
      Connection& connection = open[i];
      const bool active = ready > 0 && watched[i + FIRST_CONNECTION].revents != 0;
      if (connection.answer.empty()) {
        const bool whole = active && read_arrived(connection);
        // Past the deadline, what has arrived is the whole request (a silent client gets
        // the "Ignored." page), so idle connections cannot hold up the real callback.
        if (!whole && Clock::now() < connection.deadline) continue;
        const CallbackParams params = parse_callback_request(utf8_lossy(connection.request));
        if (params.code && params.state && *params.state == expected_state) {
          // The browser's page says the sign-in is done; one that reads too slowly misses it.
          (void)webshell::write_all(connection.fd.get(), http_response(loopback_done_html()),
                                    Clock::now() + limits.request_wait);
          try {
            app->emit("desktop-auth-code", {{"code", *params.code}, {"state", expected_state}});
          } catch (...) {
            // Not delivered, the same as a false return: the page simply never hears of it.
          }
          // The session is over: whoever else is connected is told so, as far as the socket
          // takes it at once, and every socket closes; later connections are refused.
          for (Connection& other : open)
            if (&other != &connection) {
              if (other.answer.empty()) other.answer = ignored;
              send_some(other);
            }
          open.clear();
          listener.reset();  // before the handle goes: whoever sees it go finds the port closed
          return;
        }
        connection.answer = ignored;
        connection.deadline = Clock::now() + limits.request_wait;  // bounds the write
      }
      if (send_some(connection) || Clock::now() >= connection.deadline) connection.fd.reset();
    }
    std::erase_if(open, [](const Connection& connection) { return !connection.fd; });

    if (ready > 0 && watched[0].revents != 0)
      accept_waiting(listener.get(), limits, open, accept_paused_until);
  }
}

}  // namespace orvantis::signin
