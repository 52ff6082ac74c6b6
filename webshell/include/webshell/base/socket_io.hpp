#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace webshell {

using Deadline = std::chrono::steady_clock::time_point;

// Puts `fd` in non-blocking mode; false when it cannot.
bool set_nonblocking(int fd);

// Blocking-free reads and writes on a non-blocking socket, each bounded by `deadline`. A
// readable `stop_fd` (or -1 for none) ends the wait at once, as a failure.

// Writes all of `data`; false on an error, at the deadline or when stopped.
bool write_all(int fd, std::string_view data, Deadline deadline, int stop_fd = -1);

// Reads until the peer stops sending. Nothing on an error, at the deadline, when stopped,
// or once more than `max_bytes` have come.
std::optional<std::string> read_to_end(int fd, std::size_t max_bytes, Deadline deadline, int stop_fd = -1);

}  // namespace webshell
