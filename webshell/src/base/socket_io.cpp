/*
 * Sends and receives whole texts over a socket within a deadline. Both loops try the call first
 * and poll only when it would block, so the socket must be non-blocking for the deadline and the
 * stop descriptor to have effect.
 */
#include "webshell/base/socket_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

namespace webshell {
namespace {

// Waits until `fd` is ready for `events`; false at the deadline, when stopped or on an error.
bool wait_for(int fd, short events, Deadline deadline, int stop_fd) {
  for (;;) {
    // Recomputed on each round, so an interrupted poll does not extend the deadline. Less than a
    // full millisecond left counts as expired.
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    std::array<pollfd, 2> fds{pollfd{fd, events, 0}, pollfd{stop_fd, POLLIN, 0}};
    // A negative stop_fd means there is none, and only the first entry is polled.
    int ready = ::poll(fds.data(), stop_fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if (stop_fd >= 0 && fds[1].revents != 0) return false;
    // An error or hang-up shows in the read or write that follows.
    return true;
  }
}

}  // namespace

bool set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool write_all(int fd, std::string_view data, Deadline deadline, int stop_fd) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could end
    // the process.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLOUT, deadline, stop_fd))
      continue;
    return false;
  }
  return true;
}

std::optional<std::string> read_to_end(int fd, std::size_t max_bytes, Deadline deadline, int stop_fd) {
  std::string text;
  std::array<char, 16384> buffer{};
  for (;;) {
    ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n == 0) return text;
    if (n > 0) {
      text.append(buffer.data(), static_cast<std::size_t>(n));
      // Exactly max_bytes is accepted; one byte more discards everything read.
      if (text.size() > max_bytes) return std::nullopt;
      continue;
    }
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLIN, deadline, stop_fd)) continue;
    return std::nullopt;
  }
}

}  // namespace webshell
