/*
 * Records what a session emits and talks to its listener as a TCP client, so that a test sees both
 * sides. A session may emit from its own thread while the test waits, so one mutex guards the
 * events and the released flag, and one condition variable announces changes to either. Thread and
 * descriptor counts are read from /proc and polled until they settle.
 */
#include "signin_test_support.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "signin/http_response.hpp"
#include "support/eventually.hpp"

namespace signin_test {

bool Recorder::emit(std::string_view event, const nlohmann::json& payload) const {
  {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), payload);
  }
  // Notified after the lock is gone, so a woken waiter need not block on the mutex again.
  changed_.notify_all();
  return true;
}

std::shared_ptr<const webshell::EventSink> Recorder::handle() {
  // The handle points at this recorder but deletes nothing: its deleter only sets the flag, and
  // the captured owner keeps the recorder alive until then. shared_from_this() needs a recorder
  // that a shared_ptr already owns. The flag is never reset, so use one handle per recorder.
  return std::shared_ptr<const webshell::EventSink>(this,
                                                    [self = shared_from_this()](const webshell::EventSink*) {
                                                      {
                                                        std::lock_guard lock(self->mutex_);
                                                        self->released_ = true;
                                                      }
                                                      self->changed_.notify_all();
                                                    });
}

std::optional<nlohmann::json> Recorder::wait_for(std::string_view event) const {
  std::unique_lock lock(mutex_);
  std::optional<nlohmann::json> found;
  // The predicate runs before the first wait, so an event recorded earlier is found at once.
  changed_.wait_for(lock, PATIENCE, [&] {
    for (const auto& [name, payload] : events_)
      if (name == event) {
        found = payload;
        return true;
      }
    return false;
  });
  return found;
}

bool Recorder::wait_released() const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, PATIENCE, [&] { return released_; });
}

std::vector<Recorder::Event> Recorder::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

Client::Client() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  if (fd_ < 0) throw std::runtime_error("no client socket");
  // Bounds each recv at 10 seconds, so a silent server cannot hang the test.
  const timeval patience{PATIENCE.count(), 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  const int on = 1;  // small pieces go out as they are written
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

Client::~Client() {
  if (fd_ >= 0) ::close(fd_);
}

bool Client::connect(std::uint16_t port) const {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

std::optional<Client> connected(std::uint16_t port) {
  Client client;
  if (!client.connect(port)) return std::nullopt;
  // Moved into the optional, which leaves -1 in the local client, so its destructor does not close
  // the socket.
  return client;
}

void Client::send(std::string_view bytes) const {
  while (!bytes.empty()) {
    // With MSG_NOSIGNAL a closed peer gives an error here instead of a SIGPIPE that would end the
    // test process. A send may take only part of the bytes; the loop goes on with the rest.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("the server stopped taking the request");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Client::finish_sending() const {
  ::shutdown(fd_, SHUT_WR);
}

bool Client::answers_within(std::chrono::milliseconds wait) const {
  pollfd readable{fd_, POLLIN, 0};
  return ::poll(&readable, 1, static_cast<int>(wait.count())) > 0;
}

std::string Client::receive_all() const {
  std::string all;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return all;  // closed, reset, or out of patience
    all.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string ask(std::uint16_t port, std::string_view request) {
  auto client = connected(port);
  if (!client) throw std::runtime_error("connection refused");
  client->send(request);
  client->finish_sending();
  return client->receive_all();
}

bool refused(std::uint16_t port) {
  Client client;
  // errno is read before the client's destructor closes the socket, which could change it. Other
  // failures, such as a timeout, do not count as refused.
  return !client.connect(port) && errno == ECONNREFUSED;
}

bool is_lower_hex64(std::string_view text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string response_with(const std::string& body) {
  return orvantis::signin::http_response(body);
}

namespace {

std::size_t entries_in(const char* folder) {
  std::size_t count = 0;
  // The iterator leaves out the . and .. entries, so they do not add to the count.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

}  // namespace

// The listing itself holds one descriptor while it counts; it is the same on every call.
std::size_t open_descriptors() {
  return entries_in("/proc/self/fd");
}

std::size_t running_threads() {
  return entries_in("/proc/self/task");
}

void start_a_thread_once() {
  pid_t id = 0;
  // The join also makes the id written by the thread visible here.
  std::thread([&id] { id = ::gettid(); }).join();
  const std::string listed = "/proc/self/task/" + std::to_string(id);
  orvantis::testing::eventually([&] { return !std::filesystem::exists(listed); }, PATIENCE);
}

std::size_t settled_at(std::size_t (*count)(), std::size_t expected) {
  std::size_t now = 0;
  // Each reading is kept, so after a timeout the caller's assertion shows the last real count.
  orvantis::testing::eventually([&] { return (now = count()) == expected; }, PATIENCE);
  return now;
}

}  // namespace signin_test
