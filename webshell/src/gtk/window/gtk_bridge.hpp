#pragma once

#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "gtk/glib_ownership.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::gtk {

// Connects a web view to the page bridge.
//
// Both of the shell's message handlers live in a private script world of our own, in which
// only the shell's script in the top frame runs, so no script of a page or frame can post to
// them. When a document starts, that script reports the address the engine gives it, with a
// random token, and hands the token to the page's interface in the top document; the page's
// calls reach it as DOM events of the top document and go on to the call handler carrying the
// token, and the shell refuses a token that is not the current document's. Frames of other
// origins cannot reach the top document at all; same-origin frames can, and share its rights,
// as they share everything else with it.
//
// The connection lasts as long as this object; `host` must outlive it.
class BridgeConnection {
 public:
  BridgeConnection(WebKitWebView* view, std::weak_ptr<NativeWindow> window, BackendHost& host);
  ~BridgeConnection();
  BridgeConnection(const BridgeConnection&) = delete;
  BridgeConnection& operator=(const BridgeConnection&) = delete;

  std::weak_ptr<NativeWindow> window;
  BackendHost& host;

 private:
  ObjectRef<WebKitUserContentManager> manager_;  // it may outlive the view
};

// Runs `script` in the bridge's world of the top frame; nothing waits for it.
void run_in_bridge_world(WebKitWebView* view, const std::string& script);

}  // namespace webshell::gtk
