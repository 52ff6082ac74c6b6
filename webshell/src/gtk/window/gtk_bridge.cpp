#include "gtk/window/gtk_bridge.hpp"

#include <optional>

#include "bridge/bridge_message.hpp"
#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

constexpr const char* BRIDGE_WORLD = "webshell-bridge";
constexpr const char* DOCUMENT_HANDLER = "webshell";  // in the private world
constexpr const char* CALL_HANDLER = "webshellCall";  // in the private world too: no page script reaches it

// A page's pending call. Its promise is settled exactly once: with the answer, or with an
// error when the answer can no longer come (the application is ending).
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : context_(ref_of(context)), reply_(webkit_script_message_reply_ref(reply)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    if (!answered_) webkit_script_message_reply_return_error_message(reply_.get(), "the shell is closing");
  }

  void answer(Answered how, const std::string& text) {
    if (answered_) return;
    answered_ = true;
    if (how == Answered::unread) {
      webkit_script_message_reply_return_error_message(reply_.get(), text.c_str());
      return;
    }
    const ObjectRef<JSCValue> value = adopt(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_.get(), value.get());
  }

 private:
  ObjectRef<JSCContext> context_;
  std::unique_ptr<WebKitScriptMessageReply, Release<webkit_script_message_reply_unref>> reply_;
  bool answered_ = false;
};

// The text of a script message, or nothing when it is not a string.
std::optional<std::string> message_text(JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  const OwnedString text(jsc_value_to_string(value));
  return std::string(text.get());
}

gboolean on_document(WebKitUserContentManager* /*manager*/, JSCValue* value, WebKitScriptMessageReply* reply,
                     gpointer data) {
  auto* connection = static_cast<BridgeConnection*>(data);
  PendingReply pending(reply, jsc_value_get_context(value));
  std::shared_ptr<NativeWindow> window = connection->window.lock();
  std::optional<std::string> message = message_text(value);
  if (!window || !message) {
    pending.answer(Answered::unread, "invalid bridge message");
    return TRUE;
  }
  Status opened = connection->host.bridge_document(window, *message);
  pending.answer(opened.ok() ? Answered::with_reply : Answered::unread,
                 opened.ok() ? "true" : opened.error().message);
  return TRUE;
}

// The length of a string message and its first `head` characters, read inside the script
// engine, where taking the first characters of a string copies nothing. Only the bridge's
// script in the top frame's private world posts to the call handler, but it posts what the
// top document's scripts hand it, up to many megabytes at a time: only what this tells is
// enough to refuse a message of a document that is not the one shown before the whole text is
// copied out of the engine.
struct MessageHead {
  std::size_t length = 0;
  std::string head;
};

std::optional<MessageHead> message_head(JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  // Made anew for each message, in the message's own context: a function kept from one
  // context to the next would end that context's engine from here once its page is gone.
  JSCContext* context = jsc_value_get_context(value);
  const std::string source =
      "(s) => [s.length, s.slice(0, " + std::to_string(detail::BRIDGE_TOKEN_HEAD) + ")]";
  const ObjectRef<JSCValue> probe =
      adopt(jsc_context_evaluate(context, source.c_str(), static_cast<gssize>(source.size())));
  const ObjectRef<JSCValue> parts =
      adopt(jsc_value_function_call(probe.get(), JSC_TYPE_VALUE, value, G_TYPE_NONE));
  std::optional<MessageHead> out;
  if (jsc_value_is_array(parts.get())) {
    const ObjectRef<JSCValue> length = adopt(jsc_value_object_get_property_at_index(parts.get(), 0));
    const ObjectRef<JSCValue> head = adopt(jsc_value_object_get_property_at_index(parts.get(), 1));
    if (std::optional<std::string> text = message_text(head.get()))
      out = MessageHead{static_cast<std::size_t>(jsc_value_to_double(length.get())), std::move(*text)};
  }
  return out;
}

gboolean on_call(WebKitUserContentManager* /*manager*/, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer data) {
  auto* connection = static_cast<BridgeConnection*>(data);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  std::shared_ptr<NativeWindow> window = connection->window.lock();
  std::optional<MessageHead> head = window ? message_head(value) : std::nullopt;
  if (!head) {
    pending->answer(Answered::unread, "invalid bridge message");
    return TRUE;
  }
  if (Status admitted = connection->host.bridge_admits(window, head->length, head->head); !admitted.ok()) {
    pending->answer(Answered::unread, admitted.error().message);
    return TRUE;
  }
  std::optional<std::string> message = message_text(value);
  if (!message) {
    pending->answer(Answered::unread, "invalid bridge message");
    return TRUE;
  }
  connection->host.bridge_message(window, std::move(*message), [pending](Answered how, std::string answer) {
    pending->answer(how, answer);
  });
  return TRUE;
}

// Top frame only, before the page's own scripts; in the page's world when `world` is null;
// only in documents whose addresses match one of `allow` when it is given (an empty list
// matches none).
void add_script(WebKitUserContentManager* manager, const std::string& source, const char* world,
                const std::vector<std::string>* allow = nullptr) {
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  if (allow && allow->empty()) return;
  std::vector<const char*> patterns;
  if (allow) {
    for (const std::string& pattern : *allow) patterns.push_back(pattern.c_str());
    patterns.push_back(nullptr);
  }
  const char* const* allow_list = allow ? patterns.data() : nullptr;
  const std::unique_ptr<WebKitUserScript, Release<webkit_user_script_unref>> script(
      world ? webkit_user_script_new_for_world(source.c_str(), frames, time, world, allow_list, nullptr)
            : webkit_user_script_new(source.c_str(), frames, time, allow_list, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

}  // namespace

BridgeConnection::BridgeConnection(WebKitWebView* view, std::weak_ptr<NativeWindow> w, BackendHost& h)
    : window(std::move(w)), host(h), manager_(ref_of(webkit_web_view_get_user_content_manager(view))) {
  add_script(manager_.get(), host.bridge_world_script(), BRIDGE_WORLD);
  const std::vector<std::string>& scripts = host.page_scripts();
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    add_script(manager_.get(), scripts[i], nullptr);
    if (i == 0)  // after the core interface
      for (const std::string& script : host.permitted_page_scripts())
        add_script(manager_.get(), script, nullptr, &host.permitted_document_patterns());
  }
  const std::string document_signal = std::string("script-message-with-reply-received::") + DOCUMENT_HANDLER;
  const std::string call_signal = std::string("script-message-with-reply-received::") + CALL_HANDLER;
  g_signal_connect(manager_.get(), document_signal.c_str(), G_CALLBACK(on_document), this);
  g_signal_connect(manager_.get(), call_signal.c_str(), G_CALLBACK(on_call), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_.get(), DOCUMENT_HANDLER,
                                                                         BRIDGE_WORLD);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_.get(), CALL_HANDLER,
                                                                         BRIDGE_WORLD);
}

BridgeConnection::~BridgeConnection() {
  g_signal_handlers_disconnect_by_data(manager_.get(), this);
  webkit_user_content_manager_unregister_script_message_handler(manager_.get(), DOCUMENT_HANDLER,
                                                                BRIDGE_WORLD);
  webkit_user_content_manager_unregister_script_message_handler(manager_.get(), CALL_HANDLER, BRIDGE_WORLD);
}

void run_in_bridge_world(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), BRIDGE_WORLD,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace webshell::gtk
