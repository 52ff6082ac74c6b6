/*
 * Checks the text forms that pass between a page and the shell, with no window or application
 * involved. Text from the page is a token line followed by an address or a JSON call, and
 * malformed input is expected to surface as std::invalid_argument. Text to the page is checked by
 * parsing it back, so the tests depend on its content and not on key order. The size and depth
 * limits are probed right at their edges, with values computed from the constants.
 */
#include "bridge/bridge_message.hpp"
#include "text/json_depth.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using nlohmann::json;
using webshell::detail::parse_bridge_call;

// Tokens are 32 lowercase hex digits. The same digits in upper case and the word "short" are both
// refused below, so a replacement must keep this shape.
const std::string TOKEN = "0123456789abcdef0123456789abcdef";

std::string message(const json& call, const std::string& token = TOKEN) {
  return webshell::detail::bridge_message_text(token, call.dump());
}

TEST(BridgeDocument, ReadsTokenAndAddressAndRefusesTheRest) {
  auto document = webshell::detail::parse_bridge_document(TOKEN + "\nhttp://localhost:3000/x?a=1");
  EXPECT_EQ(document.token, TOKEN);
  EXPECT_EQ(document.url, "http://localhost:3000/x?a=1");
  // In order: nothing at all, a token without a line end, an empty address, a token of the wrong
  // length, and a second line end after the address.
  for (const std::string& bad :
       {std::string(), TOKEN, TOKEN + "\n", std::string("short\nhttp://localhost:3000/"),
        TOKEN + "\nhttp://a/\nhttp://b/"})
    EXPECT_THROW(webshell::detail::parse_bridge_document(bad), std::invalid_argument) << bad;
}

TEST(BridgeCall, ReadsTheCallAndDefaultsMissingArgs) {
  auto call = parse_bridge_call(message({{"id", 7}, {"cmd", "plugin:os|platform"}}));
  EXPECT_EQ(call.token, TOKEN);
  EXPECT_EQ(call.id, 7u);
  EXPECT_EQ(call.command, "plugin:os|platform");
  EXPECT_EQ(call.args, json::object());

  auto with_args = parse_bridge_call(message({{"id", 1}, {"cmd", "c"}, {"args", {{"url", "u"}}}}));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(with_args.args, (json{{"url", "u"}}));
}

TEST(BridgeCall, RefusesMalformedMessages) {
  // Where an entry has several parts, only one of them is wrong, so a refusal can be put down to
  // that part. A new entry should keep to this.
  const std::vector<std::string> bad{
      "",
      TOKEN,                                                                   // no call
      TOKEN + "\n",                                                            // empty call
      TOKEN + "\n[]",                                                          // call not object
      message({{"id", 1}, {"cmd", "c"}}, "short"),                             // bad token
      message({{"id", 1}, {"cmd", "c"}}, "0123456789ABCDEF0123456789ABCDEF"),  // upper case
      TOKEN + "\n{",                                                           // call not JSON
      message({{"cmd", "c"}}),                                                 // no id
      message({{"id", 0}, {"cmd", "c"}}),                                      // id 0
      message({{"id", -3}, {"cmd", "c"}}),                                     // negative id
      message({{"id", 1.5}, {"cmd", "c"}}),                                    // fraction
      message({{"id", "1"}, {"cmd", "c"}}),                                    // id as text
      message({{"id", 1}}),                                                    // no command
      message({{"id", 1}, {"cmd", "c"}, {"args", json::array({1})}}),          // args not object
  };
  for (const auto& text : bad) EXPECT_THROW(parse_bridge_call(text), std::invalid_argument) << text;
}

TEST(BridgeCall, TakesTheTokenLineApartWithoutReadingTheCall) {
  // A message from anyone may hold anything after its token line: none of it is looked at.
  const std::string message = TOKEN + "\n{not json at all";
  auto text = webshell::detail::split_bridge_call(message);
  EXPECT_EQ(text.token, TOKEN);
  EXPECT_EQ(text.call, "{not json at all");
  // The token line is valid and the rest only spaces, so the length alone can be the reason: 32 +
  // 1 + MAX_BRIDGE_MESSAGE_BYTES is 33 bytes over the bound.
  EXPECT_THROW(webshell::detail::split_bridge_call(TOKEN + "\n" +
                                                   std::string(webshell::MAX_BRIDGE_MESSAGE_BYTES, ' ')),
               std::invalid_argument);
}

TEST(BridgeCall, RefusesJsonNestedTooDeeplyBeforeParsingIt) {
  // The depth counts the arrays, and an object as `inner` adds one more level: nested(2, "{}")
  // gives [[{}]], three deep.
  const auto nested = [](std::size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
  };
  // Put together as text, so that the test need not build a deeply nested json value itself.
  const auto call = [](const std::string& payload) {
    return TOKEN + "\n{\"id\":1,\"cmd\":\"c\",\"args\":{\"payload\":" + payload + "}}";
  };
  // The call object and its args take two levels.
  const std::size_t room = webshell::MAX_JSON_DEPTH - 2;
  EXPECT_NO_THROW(parse_bridge_call(call(nested(room))));
  // The first payload is one level too deep, the second far too deep, and the third reaches the
  // same excess as the first through an object, which shows that braces count like brackets.
  for (const std::string& payload : {nested(room + 1), nested(1'000'000), nested(room, "{}")}) {
    try {
      parse_bridge_call(call(payload));
      ADD_FAILURE() << "taken: " << payload.size() << " bytes";
    } catch (const std::invalid_argument& e) {
      // Malformed JSON throws the same type, so the text is what proves that depth was the reason.
      // A failure prints sizes or the error, not a payload of up to two million bytes.
      EXPECT_NE(std::string(e.what()).find("nests deeper than"), std::string::npos) << e.what();
    }
  }
  // Brackets inside strings are text, escaped quotes included.
  EXPECT_NO_THROW(
      parse_bridge_call(call("\"" + std::string(10'000, '[') + "\\\"" + std::string(10'000, '{') + "\"")));
}

TEST(BridgeReplies, AreJsonThePageCanRead) {
  EXPECT_EQ(json::parse(webshell::detail::reply_value(3, {{"a", 1}})),
            (json{{"id", 3}, {"ok", true}, {"value", {{"a", 1}}}}));
  EXPECT_EQ(json::parse(webshell::detail::reply_error(4, "Command x not allowed by ACL")),
            (json{{"id", 4}, {"ok", false}, {"error", "Command x not allowed by ACL"}}));
  // Invalid UTF-8 from a native source must not break the reply.
  EXPECT_NO_THROW(json::parse(webshell::detail::reply_error(5, "bad \xff byte")));
}

TEST(BridgeReplies, AnAnswerPastTheBoundBecomesAnError) {
  using webshell::MAX_REPLY_BYTES;
  // The size of a reply whose value is an empty string, its quotes included. Each 'x' needs no
  // escape and adds one byte, so MAX_REPLY_BYTES - envelope of them fill the bound exactly.
  const std::size_t envelope = webshell::detail::reply_value(6, "").size();
  json fits = json::parse(webshell::detail::reply_value(6, std::string(MAX_REPLY_BYTES - envelope, 'x')));
  EXPECT_TRUE(fits.at("ok").get<bool>());
  json refused =
      json::parse(webshell::detail::reply_value(6, std::string(MAX_REPLY_BYTES - envelope + 1, 'x')));
  EXPECT_FALSE(refused.at("ok").get<bool>());
  // The error keeps the id of the call it replaces, so it can still be matched to that call.
  EXPECT_EQ(refused.at("id"), 6);
  // One byte above 32 MiB is reported as 33 MiB: the size is rounded up, so the message does not
  // claim that 32 exceeds 32.
  EXPECT_EQ(refused.at("error"), "the reply is too large: 33 MiB, where at most 32 MiB are sent");
}

TEST(EventDelivery, EmbedsTheEventAsStringLiterals) {
  // The quote text would end the literal and start a statement of its own if it were inserted
  // unescaped. U+2028 is a line separator that older JavaScript engines do not accept inside a
  // string literal.
  std::string script = webshell::detail::event_delivery_script(
      TOKEN, "menu://settings", {2, 9}, json{{"quote", "\");alert(1);//"}, {"line", "\u2028"}});
  // These two are assertions because the cutting below relies on this exact frame: the first comma
  // must be the one after the token.
  ASSERT_TRUE(script.starts_with("__webshellDeliver(\"" + TOKEN + "\",\""));
  ASSERT_TRUE(script.ends_with("\");"));
  // The second argument is one JSON string whose content is the event detail.
  std::string literal = script.substr(script.find(",") + 1);
  // Drops the closing parenthesis and semicolon but keeps the final quote, which leaves a complete
  // JSON string.
  literal.resize(literal.size() - 2);
  // Parsed twice: the first pass undoes the string literal, the second reads the event detail that
  // was its content.
  json detail = json::parse(json::parse(literal).get<std::string>());
  EXPECT_EQ(detail["event"], "menu://settings");
  EXPECT_EQ(detail["handlers"], json::array({2, 9}));
  EXPECT_EQ(detail["payload"]["quote"], "\");alert(1);//");
}

}  // namespace
