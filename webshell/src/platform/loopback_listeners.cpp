/*
 * Finds out whether the loopback addresses behind a page's host are held by this user's own
 * programs on a given port. The kernel's TCP tables are parsed into listeners with their owners,
 * the host is turned into the addresses this machine has, and each address is matched against the
 * listeners. A trial bind then confirms that the address is really taken. IPv4 and IPv6 share one
 * 16-byte form, so that addresses from both tables compare directly. Doubt leads to a reason for
 * refusal, and only an empty optional means that every address is held.
 */
#include "platform/loopback_listeners.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "webshell/base/unique_fd.hpp"

namespace webshell::detail {
namespace {

constexpr std::string_view LISTEN_STATE = "0A";

std::optional<std::uint32_t> hex32(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be used up, so an empty field, a stray character or a value over 32 bits
  // gives nothing rather than a partial number.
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

bool is_ipv4(const IpAddress& address) {
  // IPv4 addresses are held in the IPv4-mapped form ::ffff:a.b.c.d. The all-zero "every address"
  // value does not count as IPv4 here, even when it came from the IPv4 table.
  return all_zero(address.data(), 10) && address[10] == 0xff && address[11] == 0xff;
}

// The address in hexadecimal, 8 digits for IPv4 or 32 for IPv6; an IPv4 "every address"
// (0.0.0.0) becomes all zeros, as IPv6's is.
std::optional<IpAddress> parse_address(std::string_view hex) {
  if (hex.size() != 8 && hex.size() != 32) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t at = 0; at < hex.size(); at += 8) {
    auto word = hex32(hex.substr(at, 8));
    if (!word) return std::nullopt;
    auto part = word_bytes(*word);
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  // Starts as all zeros and stays so for 0.0.0.0. Which family such a listener belongs to is then
  // known only from the table it was read from, which is why that is kept beside the address.
  IpAddress address{};
  if (bytes.size() == 16)
    std::copy(bytes.begin(), bytes.end(), address.begin());
  else if (!all_zero(bytes.data(), 4))
    address = ipv4_address(bytes[0], bytes[1], bytes[2], bytes[3]);
  return address;
}

void collect(std::string_view table, bool ipv6, std::uint16_t port, std::vector<Listener>& out) {
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // the column names
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid;
    // The owner is the eighth column, so the ones before it must be read to reach it. A row too
    // short to have one is skipped.
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
    const std::size_t colon = local.find(':');
    if (state != LISTEN_STATE || colon == std::string::npos) continue;
    // The port is hexadecimal too, but as a plain number with no byte swapping: 1F90 is 8080.
    auto local_port = hex32(std::string_view(local).substr(colon + 1));
    if (!local_port || *local_port != port) continue;
    auto address = parse_address(std::string_view(local).substr(0, colon));
    uid_t owner = 0;
    auto [end, error] = std::from_chars(uid.data(), uid.data() + uid.size(), owner);
    if (!address || error != std::errc{} || end != uid.data() + uid.size()) continue;
    out.push_back(Listener{*address, ipv6, owner});
  }
}

std::string read_all(const char* path) {
  std::ifstream in(path);
  // A table that cannot be opened reads as empty and so yields no listeners, which ends in a
  // refusal rather than an approval.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A socket address for `address` and `port`, IPv4 ones as such.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = AF_INET;
};

SocketAddress socket_address(const IpAddress& address, std::uint16_t port) {
  SocketAddress out;
  if (is_ipv4(address)) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    // The bytes are already in network order and are copied as they are; only the port needs
    // converting.
    std::copy(address.begin() + 12, address.end(), reinterpret_cast<std::uint8_t*>(&v4->sin_addr));
    out.length = sizeof(sockaddr_in);
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    std::copy(address.begin(), address.end(), v6->sin6_addr.s6_addr);
    out.length = sizeof(sockaddr_in6);
    out.family = AF_INET6;
  }
  return out;
}

// The error of binding a new socket to `address` and `port` (0 when it could), the socket
// let go at once.
int bind_error(const IpAddress& address, std::uint16_t port) {
  const SocketAddress where = socket_address(address, port);
  const UniqueFd probe(::socket(where.family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!probe) return errno;
  if (where.family == AF_INET6) {
    const int only = 1;
    ::setsockopt(probe.get(), IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
  }
  return ::bind(probe.get(), reinterpret_cast<const sockaddr*>(&where.storage), where.length) == 0 ? 0
                                                                                                   : errno;
}

// The addresses the engine connects to for a page of the loopback host `host` that this
// machine has: the network library takes "localhost" for both loopback addresses, whatever
// the hosts file says.
std::vector<IpAddress> host_addresses(std::string_view host) {
  // Stays empty for a host that is neither of the two names nor a readable IPv4 address, which the
  // caller treats as a refusal.
  std::vector<IpAddress> named;
  if (host == "localhost") {
    named = {ipv4_address(127, 0, 0, 1), ipv6_loopback()};
  } else if (host == "[::1]") {
    named = {ipv6_loopback()};
  } else {
    in_addr v4{};
    if (::inet_pton(AF_INET, std::string(host).c_str(), &v4) == 1) {
      const auto* b = reinterpret_cast<const std::uint8_t*>(&v4);
      named = {ipv4_address(b[0], b[1], b[2], b[3])};
    }
  }
  // Port 0 lets the kernel pick a free port, so a port in use cannot cause the failure. Only "no
  // such address here" drops an entry, such as ::1 where loopback has no IPv6 address; after other
  // errors the address stays and must still be shown to be held.
  std::erase_if(named, [](const IpAddress& address) { return bind_error(address, 0) == EADDRNOTAVAIL; });
  return named;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  // A serialised IPv4 host is four decimal parts; 127.0.0.0/8 is loopback.
  return host.starts_with("127.") && std::count(host.begin(), host.end(), '.') == 3 &&
         host.find_first_not_of("0123456789.") == std::string_view::npos;
}

IpAddress ipv4_address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, a, b, c, d};
}

IpAddress ipv6_loopback() {
  IpAddress address{};
  address[15] = 1;
  return address;
}

std::string address_text(const IpAddress& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (is_ipv4(address)) {
    ::inet_ntop(AF_INET, address.data() + 12, text, sizeof text);
    return text;
  }
  ::inet_ntop(AF_INET6, address.data(), text, sizeof text);
  // Brackets match the way a URL writes an IPv6 host, as in "[::1]".
  return "[" + std::string(text) + "]";
}

std::vector<Listener> listeners_on(std::string_view tcp, std::string_view tcp6, std::uint16_t port) {
  std::vector<Listener> out;
  collect(tcp, false, port, out);
  collect(tcp6, true, port, out);
  return out;
}

bool reaches(const Listener& listener, const IpAddress& target) {
  if (all_zero(listener.address.data(), listener.address.size()))
    return listener.from_ipv6_table || is_ipv4(target);
  return listener.address == target;
}

std::optional<std::string> unheld_loopback(const std::vector<Listener>& listeners,
                                           const std::vector<IpAddress>& targets, uid_t me,
                                           std::uint16_t port,
                                           const std::function<bool(const IpAddress&)>& taken) {
  const std::string where = " on port " + std::to_string(port) + " of ";
  // Without this, the loop would have nothing to check and the host would pass.
  if (targets.empty()) return "the page's host names no loopback address of this machine";
  for (const IpAddress& target : targets) {
    bool own = false;
    for (const Listener& listener : listeners) {
      if (!reaches(listener, target)) continue;
      if (listener.owner != me)
        return "a program of another user (uid " + std::to_string(listener.owner) + ") listens" + where +
               address_text(target);
      // The search goes on after a match, because a listener of another user further down the list
      // must still cause a refusal.
      own = true;
    }
    // An IPv6 listener on every address seems to reach IPv4 ones even when it was made for
    // IPv6 alone; then the IPv4 address is free for anyone to take.
    if (!own || !taken(target)) return "no program of this user listens" + where + address_text(target);
  }
  return std::nullopt;
}

std::optional<std::string> unheld_loopback(std::string_view host, std::uint16_t port) {
  return unheld_loopback(listeners_on(read_all("/proc/net/tcp"), read_all("/proc/net/tcp6"), port),
                         host_addresses(host), ::geteuid(), port,
                         [port](const IpAddress& target) { return bind_error(target, port) == EADDRINUSE; });
}

}  // namespace webshell::detail
