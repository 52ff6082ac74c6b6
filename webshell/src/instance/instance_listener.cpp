#include "instance_listener.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include "webshell/base/socket_io.hpp"

namespace webshell::detail {
namespace {

// An answer is a few bytes into a socket buffer that has room; this only bounds a peer that
// has stopped reading.
constexpr std::chrono::milliseconds ANSWER_WRITE_TIMEOUT{500};
// After an accept failure that would repeat at once (out of descriptors, say), a pause keeps
// the listener from spinning.
constexpr std::chrono::milliseconds ACCEPT_BACKOFF{100};

}  // namespace

InstanceListener::InstanceListener(UniqueFd socket, std::string path, Sink sink,
                                   std::chrono::milliseconds read_timeout)
    : socket_(std::move(socket)),
      path_(std::move(path)),
      sink_(std::move(sink)),
      read_timeout_(read_timeout) {
  std::array<int, 2> pipe_fds{};
  if (::pipe2(pipe_fds.data(), O_CLOEXEC) != 0)
    throw std::runtime_error("cannot make the listener's stop pipe");
  stop_read_.reset(pipe_fds[0]);
  stop_write_.reset(pipe_fds[1]);
  thread_ = std::thread([this] { serve(); });
}

InstanceListener::~InstanceListener() {
  char byte = 0;
  while (::write(stop_write_.get(), &byte, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  ::unlink(path_.c_str());
}

void InstanceListener::serve() {
  for (;;) {
    std::array<pollfd, 2> fds{pollfd{socket_.get(), POLLIN, 0}, pollfd{stop_read_.get(), POLLIN, 0}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    UniqueFd peer(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!peer) {
      if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
        std::this_thread::sleep_for(ACCEPT_BACKOFF);
      continue;
    }
    std::optional<HandOver> message = take_one(peer.get());
    // The starting copy is answered and let go before the hand-over is acted on.
    peer.reset();
    if (message) sink_(std::move(*message));
  }
}

std::optional<HandOver> InstanceListener::take_one(int peer) {
  auto now = std::chrono::steady_clock::now();
  std::optional<std::string> text =
      read_to_end(peer, MAX_HAND_OVER_BYTES, now + read_timeout_, stop_read_.get());
  std::optional<HandOver> message = text ? decode_hand_over(*text) : std::nullopt;
  (void)write_all(peer, message ? ACCEPTED : REFUSED, std::chrono::steady_clock::now() + ANSWER_WRITE_TIMEOUT,
                  stop_read_.get());
  return message;
}

}  // namespace webshell::detail
