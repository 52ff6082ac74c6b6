#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "instance/hand_over.hpp"
#include "webshell/base/unique_fd.hpp"

namespace webshell::detail {

// The running copy's ear: a thread that takes later copies' hand-overs from a listening
// Unix socket, one connection at a time. Each hand-over is read within `read_timeout`,
// decoded strictly and answered ("accepted" or "refused") before it reaches `sink`, on the
// listener's thread; whatever a peer sends, the listener goes on with the next.
class InstanceListener {
 public:
  using Sink = std::function<void(HandOver message)>;

  // The answers a starting copy reads.
  static constexpr std::string_view ACCEPTED = "accepted\n";
  static constexpr std::string_view REFUSED = "refused\n";

  // `socket` is non-blocking, bound to `path` and listening.
  InstanceListener(UniqueFd socket, std::string path, Sink sink, std::chrono::milliseconds read_timeout);
  // Stops taking hand-overs (after the one being delivered, if any), waits for the thread and
  // removes the socket's path, so that nothing is left to find.
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

 private:
  void serve();
  std::optional<HandOver> take_one(int peer);  // read, decoded and answered

  UniqueFd socket_;
  std::string path_;
  Sink sink_;
  std::chrono::milliseconds read_timeout_;
  UniqueFd stop_read_;
  UniqueFd stop_write_;
  std::thread thread_;  // last: starts once everything it uses is in place
};

}  // namespace webshell::detail
