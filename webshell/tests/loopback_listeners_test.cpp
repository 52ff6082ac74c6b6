// Who listens where a connection to this machine's loopback interface can reach, read from
// the kernel's socket tables (the format of /proc/net/tcp and /proc/net/tcp6).
#include "platform/loopback_listeners.hpp"

#include <gtest/gtest.h>

#include <bit>

namespace {

using webshell::detail::is_loopback_host;
using webshell::detail::loopback_listener_owners;

constexpr const char* HEAD =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// One table line for a socket on `address` (as the kernel writes it) and port 3000 (0BB8).
std::string line(const std::string& address, const char* state, int uid, const char* port = "0BB8") {
  return "   0: " + address + ":" + port + " 00000000:0000 " + state +
         " 00000000:00000000 00:00000000 00000000  " + std::to_string(uid) + "        0 23153 1 0 100 0 0 10 0\n";
}

TEST(LoopbackListeners, OwnersOfListeningSocketsThatLoopbackReaches) {
  static_assert(std::endian::native == std::endian::little, "the addresses below are as a little-endian kernel writes them");
  const std::string tcp = std::string(HEAD) +
                          line("0100007F", "0A", 1000) +         // 127.0.0.1, listening
                          line("0200007F", "0A", 1001) +         // 127.0.0.2
                          line("00000000", "0A", 1002) +         // every address
                          line("0100A8C0", "0A", 1003) +         // 192.168.0.1: not loopback
                          line("0100007F", "01", 1004) +         // a connection, not a listener
                          line("0100007F", "0A", 1005, "0BB9") + // another port
                          "   9: garbage\n";
  const std::string tcp6 = std::string(HEAD) +
                           line("00000000000000000000000001000000", "0A", 2000) +  // ::1
                           line("00000000000000000000000000000000", "0A", 2001) +  // ::
                           line("0000000000000000FFFF00000100007F", "0A", 2002) +  // ::ffff:127.0.0.1
                           line("000080FE000000000000000001000000", "0A", 2003);   // fe80::1: not loopback
  EXPECT_EQ(loopback_listener_owners(tcp, tcp6, 3000), (std::vector<uid_t>{1000, 1001, 1002, 2000, 2001, 2002}));
  EXPECT_TRUE(loopback_listener_owners(tcp, tcp6, 80).empty());
  EXPECT_TRUE(loopback_listener_owners("", "", 3000).empty());
}

TEST(LoopbackListeners, LoopbackHostsAreTheNameAndTheAddresses) {
  for (const char* host : {"localhost", "127.0.0.1", "127.1.2.3", "[::1]"}) EXPECT_TRUE(is_loopback_host(host)) << host;
  for (const char* host : {"example.com", "localhost.example.com", "128.0.0.1", "[::2]", "127.example", ""})
    EXPECT_FALSE(is_loopback_host(host)) << host;
}

}  // namespace
