#include "instance_claim.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/private_folder.hpp"
#include "webshell/base/socket_io.hpp"

namespace webshell::detail {
namespace {

constexpr int BACKLOG = 16;
constexpr std::chrono::milliseconds LOCK_RETRY{20};

// The name becomes one folder below the runtime folder, so names that would lead elsewhere, or
// that a NUL would cut short, are refused.
bool plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Polls because flock itself takes no timeout. The lock is tried at least once, even with a
// timeout of zero, and the last sleep may overrun the deadline by up to LOCK_RETRY.
bool lock_within(int fd, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(LOCK_RETRY);
  }
}

std::optional<sockaddr_un> address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // On Linux sun_path holds 108 bytes, so 107 characters fit with the closing NUL; a longer path
  // is refused, not cut.
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

const sockaddr* generic(const sockaddr_un& address) {
  return reinterpret_cast<const sockaddr*>(&address);
}

// Sends `own` and reads the running copy's answer: true when it accepted.
bool hand_over(int fd, const HandOver& own, std::chrono::milliseconds timeout) {
  std::string message = encode_hand_over(own);
  if (message.size() > MAX_HAND_OVER_BYTES || !set_nonblocking(fd)) return false;
  Deadline deadline = std::chrono::steady_clock::now() + timeout;
  // The listener reads to the end of the stream, so closing the sending side is what completes the
  // message; without it both sides would wait until a timeout.
  if (!write_all(fd, message, deadline) || ::shutdown(fd, SHUT_WR) != 0) return false;
  // The shorter REFUSED fits this limit too. A failed read gives no answer, which never equals
  // ACCEPTED.
  std::optional<std::string> answer = read_to_end(fd, InstanceListener::ACCEPTED.size(), deadline);
  return answer == InstanceListener::ACCEPTED;
}

// A claim that failed at `step`, with the system's reason (errno as the step left it).
ClaimOutcome failed(const std::string& step) {
  return {InstanceClaim::alone, nullptr, step + ": " + std::strerror(errno)};
}

}  // namespace

std::optional<std::string> instance_folder(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/' || !plain_file_name(identifier)) return std::nullopt;
  return std::string(runtime) + "/" + std::string(identifier);
}

ClaimOutcome claim_running_copy(const std::string& folder, const HandOver& own, InstanceListener::Sink sink,
                                const InstanceTimeouts& timeouts) {
  const std::string path = folder + "/instance.sock";
  std::optional<sockaddr_un> address = address_of(path);
  if (!address) return {InstanceClaim::alone, nullptr, "the socket's path is too long: " + path};
  if (Status made = make_private_folder(folder, WiderRights::refuse); !made.ok())
    return {InstanceClaim::alone, nullptr, made.error().message};

  // Held until this copy listens or knows where to hand over; closing it lets the next go.
  UniqueFd lock(::open((folder + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return failed("cannot open " + folder + "/instance.lock");
  if (!lock_within(lock.get(), timeouts.lock)) return failed("cannot lock " + folder + "/instance.lock");

  UniqueFd peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!peer) return failed("cannot make a socket");
  // A connection to a Unix socket is made at once, or waits while the listener's queue is
  // full: the send timeout bounds that wait.
  timeval bound{static_cast<time_t>(timeouts.answer.count() / 1000),
                static_cast<suseconds_t>((timeouts.answer.count() % 1000) * 1000)};
  if (::setsockopt(peer.get(), SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound) != 0)
    return failed("cannot bound the wait to connect");
  if (::connect(peer.get(), generic(*address), sizeof *address) == 0) {
    lock.reset();
    if (!hand_over(peer.get(), own, timeouts.answer))
      return {InstanceClaim::alone, nullptr, "the running copy did not take the hand-over"};
    return {InstanceClaim::handed_over, nullptr, {}};
  }
  if (errno != ENOENT && errno != ECONNREFUSED) return failed("cannot connect to " + path);

  // Nobody listens: a socket still there was left by a copy that ended.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failed("cannot remove the old " + path);
  UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listening || ::bind(listening.get(), generic(*address), sizeof *address) != 0 ||
      ::listen(listening.get(), BACKLOG) != 0)
    return failed("cannot listen on " + path);
  try {
    auto listener =
        std::make_unique<InstanceListener>(std::move(listening), path, std::move(sink), timeouts.read);
    return {InstanceClaim::primary, std::move(listener), {}};
  } catch (const std::runtime_error& e) {  // no pipe or no thread for the listener
    return {InstanceClaim::alone, nullptr, e.what()};
  }
}

}  // namespace webshell::detail
