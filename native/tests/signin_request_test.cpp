/*
 * Checks how the raw text of a browser's request turns into the code and state of a sign-in
 * callback. The tables go from the parts to the whole: unescaping one query value, repairing bytes
 * that are not UTF-8, then picking both values out of a full request. Each row stands alone, and a
 * failing one prints its input.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "signin/callback_request.hpp"
#include "signin/utf8_text.hpp"

namespace {

using orvantis::signin::decode_query_value;
using orvantis::signin::parse_callback_request;
using orvantis::signin::utf8_lossy;

const std::string FFFD = "\xEF\xBF\xBD";

// A plus becomes a space and a percent sign with two hex digits becomes one byte; any other
// percent sign stays. The resulting bytes are then repaired as UTF-8, so well-formed escapes can
// still end as U+FFFD.
TEST(QueryValue, FormStyleUnescaping) {
  struct Case {
    std::string value;
    std::string decoded;
  };
  // In "%%41" the first percent sign is followed by "%4", which is no hex pair, so it stays, and
  // "%41" then gives "A". The "%00" row needs the counted constructor, since a "\0" literal would
  // make an empty string.
  const Case cases[] = {
      {"", ""},
      {"a%2Fb+c%2Bd", "a/b c+d"},
      {"%zz", "%zz"},
      {"%4", "%4"},
      {"%", "%"},
      {"abc%", "abc%"},
      {"%+A", "% A"},
      {"%%41", "%A"},
      {"%2b%2B", "++"},
      {"%C3%A5", "\xC3\xA5"},
      {"%c3%a5", "\xC3\xA5"},
      {"%FF", FFFD},
      {"%E2%82", FFFD},  // a truncated sequence is one replacement
      {"%C0%80", FFFD + FFFD},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"x=y=z", "x=y=z"},
      {"a%26b%3Dc", "a&b=c"},
      {"%00", std::string(1, '\0')},
      {"\xC3\xA5+%C3", "\xC3\xA5 " + FFFD},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_query_value(c.value), c.decoded) << c.value;
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSequence) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // After ED only 80 to 9F may follow, so ED A0 80 is replaced byte by byte, while F0 9F 98 is a
  // proper start cut short and counts as one.
  const Case cases[] = {
      {"", ""},
      {"plain GET", "plain GET"},
      {"\xC3\xA5\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA5\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\x80z", "a" + FFFD + "z"},
      {"\xFF\xFE", FFFD + FFFD},
      {"\xF0\x9F\x98", FFFD},
      {"\xF0\x9F\x98z", FFFD + "z"},
      {"\xED\xA0\x80", FFFD + FFFD + FFFD},             // a surrogate is not text
      {"\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},  // beyond U+10FFFF
      {"\xC3", FFFD},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_lossy(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

// The first line is split at white space and its second piece is the target. The query is cut at
// "&", and each pair at its first "=", before the value is unescaped.
TEST(CallbackRequest, TakesCodeAndStateFromTheTargetsQuery) {
  using Opt = std::optional<std::string>;
  struct Case {
    std::string request;
    // An unset value means that no such pair came, while "code=" gives an empty string; the
    // comparison keeps the two apart.
    Opt code;
    Opt state;
  };
  const Opt none;
  // Cutting before unescaping matters for "code=a%26state%3DS2&state=S1": the escaped "&" stays
  // inside the code, and the state is still S1.
  const Case cases[] = {
      {"GET /?code=abc&state=S1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "abc", "S1"},
      {"POST /anything?state=S1&code=x HTTP/1.0\r\n\r\n", "x", "S1"},
      {"GET /?code=abc&state=S1", "abc", "S1"},                        // no version, no line end
      {"GET /?code=abc&state=S1 HTTP/1.1\nHost: x\n\n", "abc", "S1"},  // no CR
      {"GET /cb?code=&state=S1 HTTP/1.1\r\n", "", "S1"},
      {"GET /?state=S1 HTTP/1.1\r\n", none, "S1"},
      {"GET /?code=c HTTP/1.1\r\n", "c", none},
      {"GET /?state=S1&state=W&code=c HTTP/1.1\r\n", "c", "W"},  // the last pair counts
      {"GET /?code=1&code=2&state=S1 HTTP/1.1\r\n", "2", "S1"},
      {"GET /?State=S1&CODE=c HTTP/1.1\r\n", none, none},   // names are case-sensitive
      {"GET /?%73tate=S1&code=c HTTP/1.1\r\n", "c", none},  // and not decoded
      {"GET /?state&code HTTP/1.1\r\n", none, none},        // bare words are no pairs
      {"GET /?code=a=b&state=S1=", "a=b", "S1="},
      {"GET /?code=a%26state%3DS2&state=S1", "a&state=S2", "S1"},
      {"GET /?&&code=c&&state=S1&", "c", "S1"},
      {"GET /a?b?code=c&state=S1", none, "S1"},  // only the first "?" starts the query
      {"GET /callback HTTP/1.1\r\n", none, none},
      {"", none, none},
      {"GET", none, none},
      {"\r\n", none, none},
      {"GET\r\n/?code=c&state=S1", none, none},  // the target must be on the first line
      {"GET / HTTP/1.1\r\nReferer: /?code=c&state=S1\r\n", none, none},  // headers are not looked at
      {"  GET \t /?code=c&state=S1  HTTP/1.1  ", "c", "S1"},             // runs of white space
      {"  /?code=c&state=S1", none, none},                               // one piece only
      {"GET /?code=c&state=S1\rHTTP/1.1", "c", "S1"},                    // CR is white space
      {"GET\xC2\xA0/?code=c&state=S1", "c", "S1"},                       // so is U+00A0
      {"GET\xE3\x80\x80/?code=c&state=S1", "c", "S1"},                   // and U+3000
      {"GET /?code=a\u00A0b&state=S1", "a", none},                       // ending the target early
      {"GET /?code=%C3%A5+%FF&state=S1", "\xC3\xA5 " + FFFD, "S1"},
      {"GET /?code=\xC3\xA5&state=" + FFFD, "\xC3\xA5", FFFD},
  };
  for (const Case& c : cases) {
    auto params = parse_callback_request(c.request);
    EXPECT_EQ(params.code, c.code) << testing::PrintToString(c.request);
    EXPECT_EQ(params.state, c.state) << testing::PrintToString(c.request);
  }
}

}  // namespace
