#pragma once

#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "glib_ownership.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::gtk {

// Connects a web view to the page bridge.
//
// Why two handlers: the engine's script messages do not say which frame sent them. So the
// address of the calling document comes from a handler in a private script world of our
// own that only the shell's script in the top frame runs in: when a document starts, that
// script reports the address the engine gives it, with a random token, and hands the token
// to the page's interface in the top document. Calls go to a handler in the page's own
// world, the quick way (no hop between worlds for each call), and carry the token; the
// shell refuses a token that is not the current document's. Frames of other origins can
// reach that handler but not the top document's scripts, so they cannot call as the page.
// Same-origin frames can reach the top document, and share its rights, as they share
// everything else with it.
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
