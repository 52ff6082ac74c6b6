// The hand-over message between copies: what a starting copy sends, and what the running
// copy accepts from any local process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "instance/hand_over.hpp"

namespace {

using webshell::detail::decode_hand_over;
using webshell::detail::encode_hand_over;
using webshell::detail::HandOver;
using webshell::detail::MAX_ACTIVATION_TOKEN_BYTES;

TEST(HandOver, RoundTripsExactly) {
  for (const HandOver& message : {
           HandOver{{"/usr/bin/velq-desktop"}, "/", ""},
           HandOver{{"velq-desktop", "vedurudovor://open?x=1&y=\"2\"", "", "--flag", "ä ✓"},
                    "/home/ana/Arbetsyta med mellanslag",
                    "gnome-shell/Terminal/2712-0-host_TIME123"},
       }) {
    std::optional<HandOver> back = decode_hand_over(encode_hand_over(message));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, message);
  }
}

TEST(HandOver, BytesThatAreNotUtf8StillMakeAMessage) {
  // File names on Linux are bytes; the running copy gets a readable replacement.
  std::optional<HandOver> back = decode_hand_over(encode_hand_over({{"p", "a\xff"}, "/tmp/\xc3", ""}));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->args.at(1), "a\xef\xbf\xbd");
  EXPECT_EQ(back->cwd, "/tmp/\xef\xbf\xbd");
}

TEST(HandOver, AnOlderCopysMessageWithoutATokenIsTaken) {
  std::optional<HandOver> back =
      decode_hand_over(R"({"version":1,"args":["p","vedurudovor://x"],"cwd":"/"})");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (HandOver{{"p", "vedurudovor://x"}, "/", ""}));
}

TEST(HandOver, ATokenNoDesktopWouldMakeIsDroppedAndTheLaunchKept) {
  // Desktops make tokens of printable ASCII (X11 start-up IDs carry the program's name and
  // the host's, Wayland compositors a short random text); anything else or longer is not
  // handed to the toolkit, but the links of the launch still count.
  const std::string longest(MAX_ACTIVATION_TOKEN_BYTES, 'a');
  struct Case {
    std::string token;
    std::string kept;
  };
  for (const Case& c : {
           Case{"gnome-shell/Orvantis Desktop/2712-0-host_TIME123",
                "gnome-shell/Orvantis Desktop/2712-0-host_TIME123"},
           Case{longest, longest},
           Case{longest + "a", ""},
           Case{"line\nbreak", ""},
           Case{"tab\there", ""},
           Case{"del\x7f", ""},
           Case{"\xc3\xa4", ""},
       }) {
    const std::string text =
        R"({"version":1,"args":["p","vedurudovor://x"],"cwd":"/","activationToken":)" +
        nlohmann::json(c.token).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
    std::optional<HandOver> back = decode_hand_over(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->activation_token, c.kept) << text;
    EXPECT_EQ(back->args, (std::vector<std::string>{"p", "vedurudovor://x"}));
    // A copy does not send what the running copy would drop.
    EXPECT_EQ(decode_hand_over(encode_hand_over({{"p"}, "/", c.token}))->activation_token, c.kept);
  }
}

TEST(HandOver, AnythingButTheExactShapeIsRefused) {
  const std::string good = R"({"version":1,"args":["p"],"cwd":"/","activationToken":""})";
  ASSERT_TRUE(decode_hand_over(good));
  for (const char* text : {
           "",
           "not json",
           "[]",
           "null",
           R"({"version":1,"args":["p"]})",                                           // missing member
           R"({"version":1,"args":["p"],"cwd":"/","activationToken":"","extra":0})",  // one too many
           R"({"version":1,"args":["p"],"cwd":"/","token":""})",                      // wrong name
           R"({"version":2,"args":["p"],"cwd":"/","activationToken":""})",            // other version
           R"({"version":4294967297,"args":["p"],"cwd":"/","activationToken":""})",   // not 1 in 32 bits
           R"({"version":1.0,"args":["p"],"cwd":"/","activationToken":""})",          // not an integer
           R"({"version":"1","args":["p"],"cwd":"/","activationToken":""})",
           R"({"version":1,"args":[],"cwd":"/","activationToken":""})",  // no program
           R"({"version":1,"args":"p","cwd":"/","activationToken":""})",
           R"({"version":1,"args":["p",2],"cwd":"/","activationToken":""})",
           R"({"version":1,"args":["p",["q"]],"cwd":"/","activationToken":""})",
           R"({"version":1,"args":["p"],"cwd":null,"activationToken":""})",
           R"({"version":1,"args":["p"],"cwd":"/","activationToken":7})",
           R"({"version":1,"args":["p\u0000q"],"cwd":"/","activationToken":""})",  // NUL in an argument
           R"({"version":1,"args":["p"],"cwd":"/\u0000","activationToken":""})",
           "{\"version\":1,\"args\":[\"p\xff\"],\"cwd\":\"/\",\"activationToken\":\"\"}",  // not UTF-8
           R"({"version":1,"args":["p"],"cwd":"/","activationToken":""} {})",              // trailing text
       }) {
    EXPECT_FALSE(decode_hand_over(text)) << text;
  }
  // Another copy's message nested deeper than anything is read: refused before it is parsed.
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  EXPECT_FALSE(
      decode_hand_over(R"({"version":1,"args":["p"],"cwd":"/","activationToken":"","x":)" + deep + "}"));
}

}  // namespace
