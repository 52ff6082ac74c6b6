// Who listens where a connection to this machine's loopback interface can reach, read from
// the kernel's socket tables (the format of /proc/net/tcp and /proc/net/tcp6), and when a page
// of a loopback address can only have come from a program of the user's own.
#include "platform/loopback_listeners.hpp"

#include <gtest/gtest.h>

#include <bit>

namespace {

using webshell::detail::IpAddress;
using webshell::detail::ipv4_address;
using webshell::detail::ipv6_loopback;
using webshell::detail::is_loopback_host;
using webshell::detail::Listener;
using webshell::detail::listeners_on;
using webshell::detail::reaches;
using webshell::detail::unheld_loopback;

constexpr const char* HEAD =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// One table line for a socket on `address` (as the kernel writes it) and port 3000 (0BB8).
std::string line(const std::string& address, const char* state, int uid, const char* port = "0BB8") {
  return "   0: " + address + ":" + port + " 00000000:0000 " + state +
         " 00000000:00000000 00:00000000 00000000  " + std::to_string(uid) +
         "        0 23153 1 0 100 0 0 10 0\n";
}

const IpAddress V4 = ipv4_address(127, 0, 0, 1);
const IpAddress V6 = ipv6_loopback();

TEST(LoopbackListeners, ListenersOfAPortAndTheLoopbackAddressesTheyReach) {
  static_assert(std::endian::native == std::endian::little,
                "the addresses below are as a little-endian kernel writes them");
  const std::string tcp = std::string(HEAD) + line("0100007F", "0A", 1000) +  // 127.0.0.1, listening
                          line("0200007F", "0A", 1001) +                      // 127.0.0.2
                          line("00000000", "0A", 1002) +                      // every IPv4 address
                          line("0100A8C0", "0A", 1003) +                      // 192.168.0.1
                          line("0100007F", "01", 1004) +                      // a connection, not a listener
                          line("0100007F", "0A", 1005, "0BB9") +              // another port
                          "   9: garbage\n";
  const std::string tcp6 = std::string(HEAD) + line("00000000000000000000000001000000", "0A", 2000) +  // ::1
                           line("00000000000000000000000000000000", "0A", 2001) +                      // ::
                           line("0000000000000000FFFF00000100007F", "0A", 2002) +  // ::ffff:127.0.0.1
                           line("000080FE000000000000000001000000", "0A", 2003);   // fe80::1
  const std::vector<Listener> found = listeners_on(tcp, tcp6, 3000);
  ASSERT_EQ(found.size(), 8u);
  struct Case {
    uid_t owner;
    bool to_v4;  // reaches 127.0.0.1
    bool to_v6;  // reaches ::1
  };
  const Case cases[] = {{1000, true, false}, {1001, false, false}, {1002, true, false}, {1003, false, false},
                        {2000, false, true}, {2001, true, true},   {2002, true, false}, {2003, false, false}};
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].owner, cases[i].owner);
    EXPECT_EQ(reaches(found[i], V4), cases[i].to_v4) << cases[i].owner;
    EXPECT_EQ(reaches(found[i], V6), cases[i].to_v6) << cases[i].owner;
  }
  EXPECT_TRUE(listeners_on(tcp, tcp6, 80).empty());
  EXPECT_TRUE(listeners_on("", "", 3000).empty());
}

TEST(LoopbackListeners, APageIsTheUsersOnlyWhileTheUsersListenersHoldEveryAddressOfItsHost) {
  constexpr uid_t ME = 1000;
  constexpr uid_t OTHER = 65534;
  const IpAddress ANY{};
  const auto both_taken = [](const IpAddress&) { return true; };
  struct Case {
    const char* name;
    std::vector<Listener> listeners;
    std::vector<IpAddress> targets;
    const char* refusal;  // nullptr: the user's own
  };
  const Case cases[] = {
      {"both addresses held", {{V4, false, ME}, {V6, true, ME}}, {V4, V6}, nullptr},
      {"one IPv6 socket on every address", {{ANY, true, ME}}, {V4, V6}, nullptr},
      {"a host of IPv4 only", {{V4, false, ME}}, {V4}, nullptr},
      // Another user's server took the connection and stopped listening before the page
      // reported: nobody of the user's holds [::1].
      {"an address nobody listens on",
       {{V4, false, ME}},
       {V4, V6},
       "no program of this user listens on port 3000 of [::1]"},
      {"another user listens",
       {{V4, false, ME}, {V6, true, OTHER}},
       {V4, V6},
       "a program of another user (uid 65534) listens on port 3000 of [::1]"},
      {"another user on every IPv4 address",
       {{ANY, false, OTHER}, {V6, true, ME}},
       {V4, V6},
       "a program of another user (uid 65534) listens on port 3000 of 127.0.0.1"},
      {"no address at all",
       {{V4, false, ME}},
       {},
       "the page's host names no loopback address of this machine"},
  };
  for (const Case& c : cases) {
    auto why = unheld_loopback(c.listeners, c.targets, ME, 3000, both_taken);
    if (c.refusal == nullptr)
      EXPECT_FALSE(why) << c.name << ": " << *why;
    else
      EXPECT_EQ(why.value_or("(trusted)"), c.refusal) << c.name;
  }
  // An IPv6 socket on every address that was made for IPv6 alone leaves 127.0.0.1 free.
  auto only_v6_taken = [&](const IpAddress& target) { return target == V6; };
  EXPECT_EQ(unheld_loopback({{ANY, true, ME}}, {V4, V6}, ME, 3000, only_v6_taken).value_or("(trusted)"),
            "no program of this user listens on port 3000 of 127.0.0.1");
}

TEST(LoopbackListeners, LoopbackHostsAreTheNameAndTheAddresses) {
  for (const char* host : {"localhost", "127.0.0.1", "127.1.2.3", "[::1]"})
    EXPECT_TRUE(is_loopback_host(host)) << host;
  for (const char* host : {"example.com", "localhost.example.com", "128.0.0.1", "[::2]", "127.example", ""})
    EXPECT_FALSE(is_loopback_host(host)) << host;
}

}  // namespace
