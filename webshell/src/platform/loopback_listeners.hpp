#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webshell::detail {

// Whether `host` (as a parsed address serialises it) names this machine's loopback
// interface: "localhost", an address of 127.0.0.0/8, or "[::1]".
bool is_loopback_host(std::string_view host);

// The users that own a TCP socket listening on `port` where a connection to a loopback
// address can reach it: on a loopback address or on every address. Read from the kernel's
// tables in the format of /proc/net/tcp (`tcp`) and /proc/net/tcp6 (`tcp6`); lines that do
// not parse are passed over.
std::vector<uid_t> loopback_listener_owners(std::string_view tcp, std::string_view tcp6, std::uint16_t port);

// The same, from the kernel's tables of this machine; empty when they cannot be read.
std::vector<uid_t> loopback_listener_owners(std::uint16_t port);

// Why a page served on `port` of a loopback address is not to be trusted with the user's
// rights: another user's program listens there (and may be the one that answers, since
// "localhost" resolves to more than one address). Nothing when every listener is the user's.
std::optional<std::string> foreign_loopback_listener(std::uint16_t port);

}  // namespace webshell::detail
