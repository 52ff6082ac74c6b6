#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "webshell/url/url.hpp"

namespace webshell::detail {

// Whether the web engine refuses to load anything from `port`: the ports of mail, shell, chat
// and other services that a page must not be able to talk to (the list of the web's fetch
// rules, "bad ports").
bool is_blocked_port(std::uint16_t port);

// Whether a page at `page` is served from this machine's loopback interface, and so may have
// the shell fetch from it too.
bool served_from_loopback(const Url& page);

// Why the shell does not fetch `address` on behalf of a page, or nothing when it may: what
// the shell fetches for a page is what the page could load itself, so only http and https,
// never on a port the engine blocks, and from this machine's loopback interface only when
// `loopback` (the page is served from it). Every address of a fetch is asked, redirects
// included.
std::optional<std::string> refuse_fetch(const Url& address, bool loopback);

}  // namespace webshell::detail
