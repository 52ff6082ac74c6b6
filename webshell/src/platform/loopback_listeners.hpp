#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webshell::detail {

// Whether `host` (as a parsed address serialises it) names this machine's loopback
// interface: "localhost", an address of 127.0.0.0/8, or "[::1]".
bool is_loopback_host(std::string_view host);

// An IP address in 16 bytes; an IPv4 one is written as ::ffff:a.b.c.d.
using IpAddress = std::array<std::uint8_t, 16>;

IpAddress ipv4_address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
IpAddress ipv6_loopback();
std::string address_text(const IpAddress& address);  // "127.0.0.1", "[::1]"

// A TCP socket listening on the port asked about.
struct Listener {
  IpAddress address;     // where it listens; all zeros: every address
  bool from_ipv6_table;  // an IPv6 socket, whose "every address" takes IPv4 connections too
  uid_t owner;
};

// The sockets listening on `port`, read from the kernel's tables in the format of
// /proc/net/tcp (`tcp`) and /proc/net/tcp6 (`tcp6`); lines that do not parse are passed over.
std::vector<Listener> listeners_on(std::string_view tcp, std::string_view tcp6, std::uint16_t port);

// Whether a connection to `target` on the listener's port may reach `listener`. An IPv6
// socket on every address counts as reaching IPv4 ones too, as it does unless it was made for
// IPv6 alone.
bool reaches(const Listener& listener, const IpAddress& target);

// Why a page served on `port` of the loopback addresses `targets` (every one its host names)
// may come from a program of another user; nothing when it cannot. It cannot when, for each
// address, a listener of the user `me` reaches it, no listener of another user does, and the
// address is taken on that port (`taken`: a socket bound there now fails), so that no other
// user's program can have it, not even one that answered and then closed its listener.
std::optional<std::string> unheld_loopback(const std::vector<Listener>& listeners,
                                           const std::vector<IpAddress>& targets, uid_t me,
                                           std::uint16_t port,
                                           const std::function<bool(const IpAddress&)>& taken);

// The same on this machine, for a page of `host` (a loopback host) on `port`: the addresses
// are the ones the engine connects to for that host and this machine has ("localhost": both
// 127.0.0.1 and [::1]), the listeners the kernel's, the user the effective one.
std::optional<std::string> unheld_loopback(std::string_view host, std::uint16_t port);

}  // namespace webshell::detail
