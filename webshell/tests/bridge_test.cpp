// The native end of the bridge on the headless backend: every call decided by the
// permission table before it runs, answers and errors in the page's form, and page
// listeners reached by events from any thread.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "bridge/bridge_message.hpp"
#include "webshell/app/app.hpp"
#include "webshell/app/commands.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace {

using nlohmann::json;
using webshell::testing::HeadlessBackend;

// The token of the document that call() opens. Tests that need another document's token use 32
// times the same hex letter.
const std::string TOKEN = "00112233445566778899aabbccddeeff";

// Answers "plugin:test|echo" with its arguments and "plugin:test|throws" with an error.
struct TestFacility : webshell::Facility {
  std::string_view name() const override { return "test"; }
  webshell::Status init(const webshell::AppHandle&) override { return {}; }
  void register_commands(webshell::CommandRegistry& commands) override {
    // Sends back what the handler was given, so a test can check the arguments, the caller's
    // window label and the number of scopes in one reply.
    commands.add("plugin:test|echo", {}, [](const webshell::Invocation& inv, webshell::Reply reply) {
      reply.resolve({{"args", inv.args}, {"window", inv.caller.window}, {"scopes", inv.scopes.size()}});
    });
    // Leaves by an exception without using its Reply. The caller is still expected to get an
    // answer, with the exception's text as the error.
    commands.add("plugin:test|throws", {}, [](const webshell::Invocation&, webshell::Reply) {
      throw std::invalid_argument("bad input");
    });
    // The thread takes its own copy of the reply, because the handler returns, and its parameter
    // ends, before the answer is given.
    commands.add("plugin:test|later", {}, [](const webshell::Invocation&, webshell::Reply reply) {
      std::thread([reply] { reply.resolve("from another thread"); }).detach();
    });
  }
};

webshell::AppContext context() {
  webshell::AppContext ctx;
  auto grants = [] {
    return std::vector<webshell::CommandGrant>{
        {webshell::GrantContext::local(), {webshell::Glob::label("main")}, {}, std::nullopt},
        {webshell::GrantContext::remote("https://app.example"),
         {webshell::Glob::label("main")},
         {},
         std::nullopt}};
  };
  // "plugin:test|missing" is permitted although no handler is registered for it. That separates a
  // command that is not available from one the permission table refuses.
  for (const char* command : {"plugin:test|echo", "plugin:test|throws", "plugin:test|later",
                              "plugin:test|missing", "plugin:event|listen", "plugin:event|emit"})
    ctx.permissions[command] = grants();
  return ctx;
}

// Runs a whole application on the headless backend, with the test in the place of both the page
// and the main loop. Work posted from other threads gets done only when a test drains it.
class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<HeadlessBackend>();
    // Taken before ownership moves into the application. The pointer is good only as long as `app`
    // holds the backend.
    backend = owned.get();
    webshell::AppBuilder builder;
    builder.facility(std::make_shared<TestFacility>());
    app.emplace(std::move(builder).build(context(), std::move(owned)).value());
    // The order matters: tests address the windows by index, 0 for "main", which has the grants,
    // and 1 for "other", which has none.
    for (const char* label : {"main", "other"}) {
      webshell::WindowOptions options;
      options.label = label;
      ASSERT_TRUE(app->handle().create_window(options).ok());
    }
  }

  // Sends one call from `window` as the page at `url` would, and runs the main thread until
  // it is answered.
  std::pair<bool, json> call(const std::string& cmd, json args = json::object(),
                             const std::string& url = "https://app.example/dashboard",
                             std::size_t window = 0) {
    // The document has to be reported first, since a message from a window without one is refused.
    // Each call therefore also replaces the document shown before it in that window.
    open_document(url, window);
    return raw(
        webshell::detail::bridge_message_text(TOKEN, json{{"id", 9}, {"cmd", cmd}, {"args", args}}.dump()),
        window);
  }

  // The bridge's private world reports a new document at `url` in `window`.
  void open_document(const std::string& url, std::size_t window = 0, const std::string& token = TOKEN) {
    // A fatal assertion leaves only this function, not the test that called it. It also needs a
    // function returning void, which is why nothing is handed back here.
    ASSERT_TRUE(
        backend->host()
            .bridge_document(backend->windows.at(window), webshell::detail::bridge_document_text(token, url))
            .ok());
  }

  // Sends a message as it stands, without opening a document. The first member tells whether a
  // reply came back, not whether the command succeeded: a call refused by the permission table
  // gives true with "ok" false inside, while a faulty message gives false with the bare error text
  // as a JSON string.
  std::pair<bool, json> raw(const std::string& message, std::size_t window = 0) {
    std::optional<std::pair<bool, std::string>> answer;
    backend->host().bridge_message(backend->windows.at(window), message,
                                   [&](webshell::Answered how, std::string text) {
                                     answer.emplace(how == webshell::Answered::with_reply, std::move(text));
                                   });
    // An answer given at once skips the loop. One from another thread arrives through the posted
    // work, so the queue is drained between sleeps, for 200 rounds of 5 ms or about a second,
    // before "no answer" is returned.
    for (int i = 0; i < 200 && !answer; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      backend->host().drain_posted_work();
    }
    if (!answer) return {false, "no answer"};
    return {answer->first, answer->first ? json::parse(answer->second) : json(answer->second)};
  }

  HeadlessBackend* backend = nullptr;
  std::optional<webshell::App> app;
};

TEST_F(Bridge, PermittedCallsRunAndAnswerInThePagesForm) {
  auto [ok, reply] = call("plugin:test|echo", {{"a", 1}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(
      reply,
      (json{{"id", 9}, {"ok", true}, {"value", {{"args", {{"a", 1}}}, {"window", "main"}, {"scopes", 0}}}}));
  // The shell's own pages are local callers.
  EXPECT_EQ(call("plugin:test|echo", {}, "webshell://localhost/index.html").second["ok"], true);
  // An answer given later, from another thread, still reaches the page.
  EXPECT_EQ(call("plugin:test|later").second["value"], "from another thread");
}

TEST_F(Bridge, RefusalsCarryTheAclTextAndNothingRuns) {
  const std::string refused = "Command plugin:test|echo not allowed by ACL";
  struct Case {
    std::string url;
    std::size_t window;
  };
  // Each case departs from the grants in one way: a loopback address, http in place of https,
  // another port, another host of the shell's scheme, text that is no address, and last a
  // permitted page in the window without grants.
  for (const Case& c : {Case{"http://127.0.0.1:3000/", 0}, Case{"http://app.example/", 0},
                        Case{"https://app.example:8443/", 0}, Case{"webshell://elsewhere/", 0},
                        Case{"not a url", 0}, Case{"https://app.example/", 1}}) {
    auto [ok, reply] = call("plugin:test|echo", {}, c.url, c.window);
    // The message itself is well formed, so the refusal comes as a regular reply under the call's
    // id, and only its "ok" is false.
    ASSERT_TRUE(ok) << c.url;
    EXPECT_EQ(reply, (json{{"id", 9}, {"ok", false}, {"error", refused}})) << c.url << " window " << c.window;
  }
  // This command is neither granted nor registered, and the answer is the refusal, not "is not
  // available": permission is decided ahead of the lookup.
  EXPECT_EQ(call("plugin:test|unlisted").second["error"], "Command plugin:test|unlisted not allowed by ACL");
}

TEST_F(Bridge, OnlyTheCurrentDocumentsTokenCalls) {
  // Held as json because raw() wraps the error text that way, which lets the two pairs compare.
  const json refused = "invalid bridge message: not from the document shown";
  const std::string echo = json{{"id", 9}, {"cmd", "plugin:test|echo"}}.dump();
  // Uses raw() since call() would open a document with TOKEN first and so make the token valid.
  const auto from = [&](const std::string& token, std::size_t window = 0) {
    return raw(webshell::detail::bridge_message_text(token, echo), window);
  };
  // No document yet in the second window, another document's token, a document that has
  // been replaced by a new one.
  EXPECT_EQ(from(TOKEN, 1), std::make_pair(false, refused));
  open_document("https://app.example/");
  EXPECT_EQ(from(std::string(32, 'f')), std::make_pair(false, refused));
  // A new document in the same window retires the token before it: TOKEN, good until here, is
  // refused on the next line.
  open_document("https://app.example/next", 0, std::string(32, 'b'));
  EXPECT_EQ(from(TOKEN), std::make_pair(false, refused));
  EXPECT_EQ(from(std::string(32, 'b')).second["ok"], true);
  // The shown document's calls get past the first look, whatever their size; nothing else.
  auto& host = backend->host();
  const auto window = backend->windows.at(0);
  const std::string head = std::string(32, 'b') + "\n{";
  // The check gets a stated size and only the start of the message: 100 bytes are claimed here,
  // while `head` has 34. So it can be decided before the whole message is at hand.
  EXPECT_TRUE(host.bridge_admits(window, 100, head).ok());
  // The right token does not lift the size limit: one byte over the bound is refused.
  EXPECT_FALSE(host.bridge_admits(window, webshell::MAX_BRIDGE_MESSAGE_BYTES + 1, head).ok());
  EXPECT_FALSE(host.bridge_admits(window, 100, TOKEN + "\n{").ok());
  EXPECT_FALSE(host.bridge_admits(window, 100, std::string(32, 'b')).ok()) << "no end of the token line";
  EXPECT_FALSE(host.bridge_admits(backend->windows.at(1), 100, head).ok());
  // The report of a document is checked as well: this text has no line end to part a token from an
  // address.
  EXPECT_FALSE(backend->host().bridge_document(backend->windows.at(0), "no token").ok());
}

TEST_F(Bridge, WhoIsCallingIsCheckedBeforeTheCallIsRead) {
  open_document("https://app.example/");
  // Anything after another document's token is refused unread; the shown document's own
  // faulty call is read, and its fault named.
  EXPECT_EQ(raw(std::string(32, 'f') + "\n{not json").second,
            "invalid bridge message: not from the document shown");
  // The same broken call as above under the right token. The different error shows that the token
  // was compared first and the call parsed only afterwards.
  EXPECT_EQ(raw(TOKEN + "\n{not json").second, "invalid bridge message: the call is not a JSON object");
}

TEST_F(Bridge, DeeplyNestedPayloadsAreRefusedNotCopied) {
  // Starts as null and is written only by the listener, so a null at the end means that the event
  // did not get through.
  json heard;
  app->handle().listen("desktop-auth-start", [&](const json& payload) { heard = payload; });
  open_document("https://app.example/");
  // Two million bytes of brackets, joined into the message as text below so that the test never
  // holds them as a json tree.
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  auto [ok, error] = raw(TOKEN +
                         "\n{\"id\":3,\"cmd\":\"plugin:event|emit\",\"args\":{\"event\":"
                         "\"desktop-auth-start\",\"payload\":" +
                         deep + "}}");
  // False because the message was refused as a whole. The event command, though granted, did not
  // get to give a reply.
  EXPECT_FALSE(ok);
  EXPECT_NE(error.get<std::string>().find("nests deeper than"), std::string::npos) << error;
  EXPECT_TRUE(heard.is_null()) << "nothing reached the listeners";
}

TEST_F(Bridge, FaultsBecomeErrorsNotCrashes) {
  // Three places where a call can fail: inside the handler, at the lookup of the handler, and in
  // the message itself. The first two come back as replies to the call, the third as a bare error.
  EXPECT_EQ(call("plugin:test|throws").second["error"], "bad input");
  EXPECT_EQ(call("plugin:test|missing").second["error"], "the command plugin:test|missing is not available");
  auto [ok, error] = raw("{\"token\":1}");
  EXPECT_FALSE(ok);
  EXPECT_TRUE(error.get<std::string>().starts_with("invalid bridge message")) << error;
}

TEST_F(Bridge, EventsFromAnyThreadReachThePagesThatListen) {
  ASSERT_EQ(call("plugin:event|listen", {{"event", "menu://settings"}, {"handler", 4}}).second["value"], 4);
  // After the join the emit has returned, yet the script reaches the page only when the main
  // thread drains its queue, hence the loop below.
  std::thread([&] { app->handle().emit("menu://settings", nullptr); }).join();
  for (int i = 0; i < 100 && backend->windows[0]->bridge_scripts.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    backend->host().drain_posted_work();
  }
  // Exactly one script for one event. This is an assertion because the next line takes the first
  // element.
  ASSERT_EQ(backend->windows[0]->bridge_scripts.size(), 1u);
  const std::string& script = backend->windows[0]->bridge_scripts[0];
  // The script names the token of the document that listened, the one call() opened in the first
  // window.
  EXPECT_NE(script.find(TOKEN), std::string::npos);
  EXPECT_NE(script.find("menu://settings"), std::string::npos);
  EXPECT_TRUE(backend->windows[1]->bridge_scripts.empty()) << "the other window never listened";

  // A page's emit reaches native listeners as well.
  json heard;
  app->handle().listen("desktop-auth-start", [&](const json& payload) { heard = payload; });
  // No wait is needed after this: call() returns once the command is answered, and the listener is
  // expected to have run by then.
  call("plugin:event|emit", {{"event", "desktop-auth-start"}, {"payload", {{"requestId", "r"}}}});
  EXPECT_EQ(heard, (json{{"requestId", "r"}}));
}

}  // namespace
