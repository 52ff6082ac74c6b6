#pragma once

// Helpers of the sign-in tests: a recording event sink that tells when a session has let go
// of it, and a plain HTTP client on 127.0.0.1 with bounded waits.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webshell/app/events.hpp"

namespace signin_test {

using namespace std::chrono_literals;

// Longest any test waits for the code under test; only reached when something is broken.
inline constexpr std::chrono::seconds PATIENCE{10};

class Recorder : public webshell::EventSink, public std::enable_shared_from_this<Recorder> {
 public:
  using Event = std::pair<std::string, nlohmann::json>;

  bool emit(std::string_view event, const nlohmann::json& payload) const override;

  // A handle for one session. Once every copy of it is gone (the session's thread has
  // ended, or no thread was started), released() turns true. Keeps the recorder alive.
  std::shared_ptr<const webshell::EventSink> handle();

  // The payload of the first event of that name, waiting for it up to PATIENCE.
  std::optional<nlohmann::json> wait_for(std::string_view event) const;
  // Waits up to PATIENCE for the handle to be released.
  bool wait_released() const;

  std::vector<Event> events() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::vector<Event> events_;
  bool released_ = false;
};

// A client TCP socket, closed when dropped.
class Client {
 public:
  Client();  // not connected yet; throws when no socket can be made
  Client(Client&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Client& operator=(Client&&) = delete;
  ~Client();

  // Connects to 127.0.0.1 at `port`; false (with errno set) when that fails.
  bool connect(std::uint16_t port) const;
  int fd() const { return fd_; }

  void send(std::string_view bytes) const;
  void finish_sending() const;  // half-close: the server reads the end of the request
  // True when the server sends something (or closes) within `wait`.
  bool answers_within(std::chrono::milliseconds wait) const;
  // Everything the server sends until it closes (bounded by PATIENCE).
  std::string receive_all() const;

 private:
  int fd_;
};

// A client connected to the port, or nothing when connecting failed.
std::optional<Client> connected(std::uint16_t port);

// Sends one request on a new connection, half-closes and returns the whole answer.
std::string ask(std::uint16_t port, std::string_view request);

// True when a connection to the port is refused: nobody listens there any more.
bool refused(std::uint16_t port);

// Exactly 64 characters from 0-9 and a-f: the form of states, verifiers and challenges.
bool is_lower_hex64(std::string_view text);

// The exact answer of the loopback listener with this body.
std::string response_with(const std::string& body);

// What this process holds open now: its file descriptors (/proc/self/fd) and its threads
// (/proc/self/task).
std::size_t open_descriptors();
std::size_t running_threads();
// Starts a thread, joins it and waits until the system no longer lists it, so that threads
// counted from then on are the ones that run: ThreadSanitizer starts a helper thread of its
// own with a program's first thread.
void start_a_thread_once();
// What `count` gives once it gives `expected`, or what it gives after PATIENCE: the system
// goes on listing a thread for a moment after joining it has returned.
std::size_t settled_at(std::size_t (*count)(), std::size_t expected);

}  // namespace signin_test
