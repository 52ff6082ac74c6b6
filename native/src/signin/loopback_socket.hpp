#pragma once

#include <cstdint>

#include "webshell/base/unique_fd.hpp"

namespace orvantis::signin {

// A TCP socket listening on 127.0.0.1 at a port the operating system picks, with address
// reuse and a backlog of 128; empty when it cannot be opened. Not inherited by programs
// the shell starts, so a browser it opens cannot keep the port alive.
webshell::UniqueFd open_loopback_listener();

// The port of the socket's local address; 0 when the address cannot be read.
std::uint16_t local_port(int socket);

}  // namespace orvantis::signin
