/*
 * Carries string messages from the shell's script world to the host and brings each answer back as
 * a settled promise. A connection adds the scripts and registers the handler; on_message then
 * wraps each reply in a shared PendingReply and passes the text to the host with a callback that
 * settles it. The callback may run later, since it keeps the reply and its context alive.
 * Destroying the connection stops further messages.
 */
#include "gtk_bridge.hpp"

namespace webshell::gtk {
namespace {

constexpr const char* BRIDGE_WORLD = "webshell-bridge";
constexpr const char* HANDLER = "webshell";

// A page's pending call. Its promise is settled exactly once: with the answer, or with an
// error when the answer can no longer come (the application is ending).
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  // Runs when the last copy of the host's callback goes. A callback dropped without being called
  // therefore still rejects the promise, so the page does not wait forever.
  ~PendingReply() {
    if (!answered_) webkit_script_message_reply_return_error_message(reply_, "the shell is closing");
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }

  void answer(bool ok, const std::string& text) {
    // The first answer wins: after answer(true, "a"), a later answer(false, "b") changes nothing,
    // and the destructor sends no error.
    if (answered_) return;
    answered_ = true;
    if (!ok) {
      webkit_script_message_reply_return_error_message(reply_, text.c_str());
      return;
    }
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

gboolean on_message(WebKitUserContentManager* /*manager*/, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* connection = static_cast<BridgeConnection*>(data);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  std::shared_ptr<NativeWindow> window = connection->window.lock();
  // The window is held weakly, so it can be gone while its page still sends. Both cases are
  // refused before the host sees anything.
  if (!window || !jsc_value_is_string(value)) {
    pending->answer(false, "invalid bridge message");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string message(text);
  g_free(text);
  connection->host.bridge_message(window, std::move(message),
                                  [pending](bool ok, std::string answer) { pending->answer(ok, answer); });
  // TRUE tells the engine the reply is taken care of, even though the answer may still be to come.
  return TRUE;
}

// Top frame only, before the page's own scripts; in the page's world when `world` is null.
void add_script(WebKitUserContentManager* manager, const std::string& source, const char* world) {
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), frames, time, world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), frames, time, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

BridgeConnection::BridgeConnection(WebKitWebView* view, std::weak_ptr<NativeWindow> w, BackendHost& h)
    : window(std::move(w)),
      host(h),
      manager_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)))) {
  add_script(manager_, host.bridge_world_script(), BRIDGE_WORLD);
  for (const std::string& script : host.page_scripts()) add_script(manager_, script, nullptr);
  // The detail after "::" must stay equal to HANDLER, or messages arrive with nobody listening.
  // Connecting before registering means no message can come in between.
  g_signal_connect(manager_, "script-message-with-reply-received::webshell", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_, HANDLER, BRIDGE_WORLD);
}

BridgeConnection::~BridgeConnection() {
  // The signal carries a bare pointer to this object, so it has to be disconnected before the
  // object goes.
  g_signal_handlers_disconnect_by_data(manager_, this);
  webkit_user_content_manager_unregister_script_message_handler(manager_, HANDLER, BRIDGE_WORLD);
  g_object_unref(manager_);
}

void run_in_bridge_world(WebKitWebView* view, const std::string& script) {
  // With no callback given, the script's result and any error it throws are dropped.
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), BRIDGE_WORLD,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace webshell::gtk
