#include "platform/loopback_listeners.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace webshell::detail {
namespace {

constexpr std::string_view LISTEN_STATE = "0A";

std::optional<std::uint32_t> hex32(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The kernel writes an address as 32-bit words in the machine's own byte order.
std::array<std::uint8_t, 4> word_bytes(std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::little)
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
  else
    return {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
            static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
}

bool all_zero(const std::uint8_t* bytes, std::size_t count) {
  return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// Whether an IPv4 address is one a connection to a loopback address reaches: 127.0.0.0/8,
// or 0.0.0.0 (every interface).
bool ipv4_reaches_loopback(const std::uint8_t* bytes) {
  return bytes[0] == 127 || all_zero(bytes, 4);
}

// Whether the address in hexadecimal, 8 digits for IPv4 or 32 for IPv6, is one a connection
// to a loopback address can reach: loopback itself, or the address of every interface (for
// IPv6 also an IPv4 one written as ::ffff:a.b.c.d).
bool reaches_loopback(std::string_view hex) {
  if (hex.size() != 8 && hex.size() != 32) return false;
  std::vector<std::uint8_t> bytes;
  for (std::size_t at = 0; at < hex.size(); at += 8) {
    auto word = hex32(hex.substr(at, 8));
    if (!word) return false;
    auto part = word_bytes(*word);
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  if (bytes.size() == 4) return ipv4_reaches_loopback(bytes.data());
  if (!all_zero(bytes.data(), 10)) return false;
  if (bytes[10] == 0xff && bytes[11] == 0xff) return ipv4_reaches_loopback(bytes.data() + 12);
  // ::1 or ::
  return all_zero(bytes.data() + 10, 5) && (bytes[15] == 1 || bytes[15] == 0);
}

void collect(std::string_view table, std::uint16_t port, std::vector<uid_t>& owners) {
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // the column names
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
    const std::size_t colon = local.find(':');
    if (state != LISTEN_STATE || colon == std::string::npos) continue;
    auto local_port = hex32(std::string_view(local).substr(colon + 1));
    if (!local_port || *local_port != port || !reaches_loopback(std::string_view(local).substr(0, colon))) continue;
    uid_t owner = 0;
    auto [end, error] = std::from_chars(uid.data(), uid.data() + uid.size(), owner);
    if (error != std::errc{} || end != uid.data() + uid.size()) continue;
    owners.push_back(owner);
  }
}

std::string read_all(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  // A serialised IPv4 host is four decimal parts; 127.0.0.0/8 is loopback.
  return host.starts_with("127.") && std::count(host.begin(), host.end(), '.') == 3 &&
         host.find_first_not_of("0123456789.") == std::string_view::npos;
}

std::vector<uid_t> loopback_listener_owners(std::string_view tcp, std::string_view tcp6, std::uint16_t port) {
  std::vector<uid_t> owners;
  collect(tcp, port, owners);
  collect(tcp6, port, owners);
  return owners;
}

std::vector<uid_t> loopback_listener_owners(std::uint16_t port) {
  return loopback_listener_owners(read_all("/proc/net/tcp"), read_all("/proc/net/tcp6"), port);
}

std::optional<std::string> foreign_loopback_listener(std::uint16_t port) {
  const uid_t me = ::geteuid();
  for (uid_t owner : loopback_listener_owners(port))
    if (owner != me)
      return "a program of another user (uid " + std::to_string(owner) + ") listens on port " +
             std::to_string(port) + " of this machine's loopback addresses";
  return std::nullopt;
}

}  // namespace webshell::detail
