/*
 * Decides whether an address may be fetched for a page, from its scheme, its port and whether its
 * host is loopback. The caller works out once whether the page itself came from loopback and
 * passes that in, so each redirect can be judged alone.
 */
#include "platform/fetch_rules.hpp"

#include <algorithm>
#include <iterator>

#include "platform/loopback_listeners.hpp"

namespace webshell::detail {
namespace {

std::uint16_t port_of(const Url& address) {
  return address.port().value_or(address.scheme() == "https" ? 443 : 80);
}

bool served_over_http(const Url& address) {
  return address.scheme() == "http" || address.scheme() == "https";
}

}  // namespace

bool is_blocked_port(std::uint16_t port) {
  // Sorted, for the search below.
  static constexpr std::uint16_t BLOCKED[] = {
      0,    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,   42,   43,
      53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,  111,  113,  115,  117,  119,
      123,  135,  137,  139,  143,  161,  179,  389,  427,  465,  512,  513,  514,  515,  526,  530,  531,
      532,  540,  548,  554,  556,  563,  587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049,
      3659, 4045, 4190, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080};
  // Binary search misses entries in an unsorted table, so a port added out of order stops the
  // build here.
  static_assert(std::is_sorted(std::begin(BLOCKED), std::end(BLOCKED)));
  return std::binary_search(std::begin(BLOCKED), std::end(BLOCKED), port);
}

bool served_from_loopback(const Url& page) {
  return served_over_http(page) && is_loopback_host(page.host());
}

std::optional<std::string> refuse_fetch(const Url& address, bool loopback) {
  // The scheme goes first because the default port is 443 for https and 80 for everything else,
  // which means something only once the scheme is known to be http or https.
  if (!served_over_http(address)) return "only http and https addresses are fetched, not " + address.href();
  if (is_blocked_port(port_of(address)))
    return "the port " + std::to_string(port_of(address)) + " of " + address.href() +
           " is not one pages may use";
  if (is_loopback_host(address.host()) && !loopback)
    return "this machine's own address " + address.href() + " is fetched only for a page served from it";
  return std::nullopt;
}

}  // namespace webshell::detail
