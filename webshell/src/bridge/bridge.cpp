/*
 * Checks and dispatches the calls pages make to the shell. open_document() records one document
 * per web view, with its token, address and origin, and a later call must carry that token.
 * handle() then goes from token to parsing, to the permission decision, to the command, and
 * answers through a reply that may be settled later. The event commands are registered here too,
 * over the listeners the bridge keeps.
 */
#include "bridge/bridge.hpp"

#include <cstdio>
#include <stdexcept>

#include "bridge/bridge_message.hpp"
#include "webshell/bridge/permission_decision.hpp"

namespace webshell::detail {

namespace {

constexpr const char* NOT_THE_SHOWN_DOCUMENT = "invalid bridge message: not from the document shown";

}  // namespace

// The gate is kept by reference, so it has to outlive the bridge.
Bridge::Bridge(PageGate& gate) : gate_(gate) {
  add_event_commands();
}

// Parsing and the origin lookup come before the entry is touched, so a message that throws leaves
// the previous document in place. A document without an origin is still recorded, but handle()
// refuses its calls.
void Bridge::open_document(std::string_view webview, std::string_view message) {
  BridgeDocument document = parse_bridge_document(message);
  std::optional<CallOrigin> origin = gate_.caller(document.url);
  Document& entry = documents_[std::string(webview)];
  entry = Document{std::move(document.token), std::move(document.url), std::move(origin)};
}

void Bridge::close_documents(std::string_view webview) {
  if (auto it = documents_.find(webview); it != documents_.end()) documents_.erase(it);
  listeners_.forget(webview);
}

// The pointer refers into documents_ and is valid only until that web view's entry is replaced or
// erased. An unknown web view and a wrong token both give null.
const Bridge::Document* Bridge::caller(std::string_view webview, std::string_view token) const {
  auto document = documents_.find(webview);
  if (document == documents_.end() || document->second.token != token) return nullptr;
  return &document->second;
}

// A check on the length and the first bytes alone, before the whole message is taken. The token is
// what stands before the first newline: "abc\n..." gives "abc", and a head without a newline is
// refused.
Status Bridge::admits(std::string_view webview, std::size_t length, std::string_view head) const {
  if (length > MAX_BRIDGE_MESSAGE_BYTES) return Error{"invalid bridge message: too large"};
  const std::size_t end = head.find('\n');
  if (end == std::string_view::npos || caller(webview, head.substr(0, end)) == nullptr)
    return Error{NOT_THE_SHOWN_DOCUMENT};
  return {};
}

// Applies the rules a call to this command would meet, without running it. The command must be
// registered, the document must have an origin, and the scopes must accept the address.
bool Bridge::may_open(const AppContext& context, std::string_view command, std::string_view window,
                      std::string_view webview, std::string_view address) const {
  auto document = documents_.find(webview);
  if (document == documents_.end() || !document->second.origin || commands_.find(command) == nullptr)
    return false;
  Decision decision =
      decide(context.permissions, context.url_scopes, command, window, webview, *document->second.origin);
  // check_open_url returns something only when it objects, hence the negation.
  return decision.allowed() && !check_open_url(decision.scopes, address);
}

void Bridge::handle(const AppHandle& app, std::string_view window, std::string_view webview,
                    std::string_view message, BridgeAnswer answer) {
  // Who is calling comes first: a message that does not carry the shown document's token is
  // not read any further, whatever it holds.
  BridgeCall call;
  const Document* found = nullptr;
  try {
    // Splitting only separates the token from the rest; the call itself is parsed after the token
    // has matched. Until then no call id is known, so failures are answered as unread instead of
    // as a reply.
    BridgeCallText text = split_bridge_call(message);
    found = caller(webview, text.token);
    if (!found) {
      answer(Answered::unread, NOT_THE_SHOWN_DOCUMENT);
      return;
    }
    call = parse_bridge_call(text);
  } catch (const std::invalid_argument& e) {
    answer(Answered::unread, e.what());
    return;
  }
  const Document& shown = *found;
  const std::uint64_t id = call.id;
  auto refuse = [&](const std::string& text) { answer(Answered::with_reply, reply_error(id, text)); };
  if (!shown.origin) return refuse("Command " + call.command + " not allowed by ACL");

  const AppContext& ctx = app.context();
  // Permission is decided before the command is looked up, so a page learns that a command is
  // unavailable only if it was permitted to call it.
  Decision decision = decide(ctx.permissions, ctx.url_scopes, call.command, window, webview, *shown.origin);
  if (!decision.allowed()) return refuse(*decision.refusal);
  const Command* command = commands_.find(call.command);
  if (!command) return refuse("the command " + call.command + " is not available");

  // Owns copies of the window, web view, address and token, because the views and the document
  // entry may not last as long as the invocation.
  Invocation invocation{app,
                        {std::string(window), std::string(webview), shown.url, call.token},
                        std::move(call.args),
                        std::move(decision.scopes)};
  // Captures the id and the answer by value, so a command can keep the reply and settle it after
  // handle() has returned. A rejection that is a string is sent as it is; another value is sent as
  // its JSON text.
  Reply reply([id, answer](Settled settled, nlohmann::json value) {
    answer(Answered::with_reply,
           settled == Settled::resolved
               ? reply_value(id, value)
               : reply_error(id, value.is_string() ? value.get<std::string>() : value.dump()));
  });
  try {
    (*command)(invocation, reply);
  } catch (const std::exception& e) {
    // Argument errors thrown by a command, such as a target that is a number, reach the page as a
    // rejection here.
    reply.reject(e.what());
  }
}

}  // namespace webshell::detail

namespace webshell::detail {
namespace {

// A missing payload and an explicit null look the same to listeners.
nlohmann::json payload_arg(const nlohmann::json& args) {
  auto it = args.find("payload");
  return it == args.end() ? nlohmann::json(nullptr) : *it;
}

}  // namespace

// Events between pages and the shell. A page hears only what it listens for, and only
// while the document that listened is shown.
void Bridge::add_event_commands() {
  commands_.add("plugin:event|listen", {"event", "target?", "handler"},
                [this](const Invocation& inv, Reply reply) {
                  std::optional<std::string> target;
                  // A missing or null target leaves the optional empty; a value of another type is
                  // refused instead of being converted.
                  if (auto t = inv.args.find("target"); t != inv.args.end() && !t->is_null()) {
                    if (!t->is_string())
                      throw std::invalid_argument("the argument \"target\" must be a string or null");
                    target = t->get<std::string>();
                  }
                  reply.resolve(listeners_.listen_for(inv, std::move(target)));
                });
  commands_.add("plugin:event|unlisten", {"event", "handler"}, [this](const Invocation& inv, Reply reply) {
    listeners_.unlisten_for(inv);
    reply.resolve();
  });
  commands_.add("plugin:event|emit", {"event", "payload?"}, [](const Invocation& inv, Reply reply) {
    inv.app.emit(event_arg(inv.args), payload_arg(inv.args));
    reply.resolve();
  });
  commands_.add("plugin:event|emit_to", {"target", "event", "payload?"},
                [](const Invocation& inv, Reply reply) {
                  inv.app.emit_to(string_arg(inv.args, "target"), event_arg(inv.args), payload_arg(inv.args));
                  reply.resolve();
                });
}

}  // namespace webshell::detail
