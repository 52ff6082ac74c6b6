#pragma once

#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "webshell/backend.hpp"

namespace webshell::gtk {

// Connects a web view to the page bridge.
//
// Why a private script world: the engine's script messages do not say which frame sent
// them, so the message handler lives in a world of our own that only the shell's script
// in the top frame runs in. The page talks to that script through DOM events on the top
// document, which frames of other origins cannot reach, and the script reports the
// document's address itself, where the page cannot change it. Same-origin frames reach
// the top document too, and share its rights, as they share everything else with it.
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
  WebKitUserContentManager* manager_;  // a reference of our own: it may outlive the view
};

// Runs `script` in the bridge's world of the top frame; nothing waits for it.
void run_in_bridge_world(WebKitWebView* view, const std::string& script);

}  // namespace webshell::gtk
