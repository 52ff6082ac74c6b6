#pragma once

// The seam between the portable shell and a platform: a backend brings the toolkit, its
// run loop, windows with web views and the menu. The GTK backend is the platform's own;
// tests use a headless one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/app/config.hpp"
#include "webshell/app/launch.hpp"
#include "webshell/app/menu.hpp"
#include "webshell/app/run_event.hpp"
#include "webshell/app/status_item.hpp"
#include "webshell/app/window.hpp"
#include "webshell/app/window_state.hpp"
#include "webshell/backend/desktop.hpp"
#include "webshell/base/result.hpp"
#include "webshell/bridge/bridge_answer.hpp"
#include "webshell/bridge/page_ask.hpp"

namespace webshell {

// One window of a backend. Called on the main thread only.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  virtual const std::string& label() const = 0;
  // A window holds one web view, which carries the window's label.
  const std::string& webview_label() const { return label(); }
  virtual Status hide() = 0;
  virtual Status show() = 0;
  virtual Status focus() = 0;
  virtual Status minimize() = 0;
  virtual Status request_close() = 0;
  virtual Status inset_controls(double x, double y) = 0;
  virtual Status start_dragging() = 0;   // the window follows the pointer until release
  virtual Status toggle_maximize() = 0;  // zoom, or back
  virtual Result<WindowState> state() const = 0;
  virtual Result<MonitorLayout> monitors() const = 0;
  // The web view's area inside the window, in logical pixels from the window's corner.
  virtual Result<Rect> webview_bounds() const = 0;
  virtual Status toggle_inspector() = 0;  // the engine's developer tools, or closes them
  // Shows `items` as a context menu over the web view, pointing at `at` (logical pixels
  // from the web view's corner, inside it; its middle when not given). Activations are
  // reported as those of the application menu.
  virtual Status popup_menu(const std::vector<MenuItem>& items, std::optional<Position> at) = 0;

  // Runs `script` in the bridge's private script world of the top frame.
  virtual void run_bridge_script(const std::string& script) = 0;
};

// What a backend reports to the shell, on the main thread, from inside its run loop.
class BackendHost {
 public:
  virtual const AppContext& context() const = 0;

  virtual void loop_started() = 0;  // once, first
  virtual void run_event(const RunEvent& event) = 0;
  // Close requests carry their answer back: the handler may have prevented the close.
  virtual void window_event(const std::shared_ptr<NativeWindow>& window, const WindowEvent& event) = 0;
  virtual void menu_activated(std::string_view id) = 0;
  virtual void drain_posted_work() = 0;  // after wake()
  // From any thread: runs `work` on the main thread, after what is queued there already.
  // False once the run loop has ended.
  virtual bool post(std::function<void()> work) = 0;

  // A document started in the window's web view: `message` as the bridge's private world
  // sent it (the document's token and address). An error for a message that cannot be read.
  virtual Status bridge_document(const std::shared_ptr<NativeWindow>& window, std::string_view message) = 0;
  // Whether a call message of `length` characters that starts with `head` (at least its
  // first line, the calling document's token) is worth reading, or why not: a backend asks
  // before it copies a message out of the engine, so that frames and documents that may not
  // call cost next to nothing.
  virtual Status bridge_admits(const std::shared_ptr<NativeWindow>& window, std::size_t length,
                               std::string_view head) const = 0;
  // A page called a command: `message` as the page's interface sent it (the document's token
  // and the call). The answer is given on the main thread, now or later.
  virtual void bridge_message(const std::shared_ptr<NativeWindow>& window, std::string message,
                              BridgeAnswer answer) = 0;
  // Why what a page asks for besides its commands (the clipboard, printing, a download, the
  // engine's permissions) is refused, or nothing when the page gets it: every such ask of a
  // backend's goes through here.
  virtual std::optional<std::string> page_refusal(const PageAsking& asking) = 0;
  // Whether the page shown in `window` may have `address` opened in the desktop's browser, as
  // its own call of the opener would (a link of the page the user asks to open).
  virtual bool may_open_externally(const std::shared_ptr<NativeWindow>& window,
                                   std::string_view address) const = 0;
  // Opens `address` so, when may_open_externally() allows it; a failure is dropped.
  virtual void open_externally(const std::shared_ptr<NativeWindow>& window, const std::string& address) = 0;
  // The scripts every page gets in its own world, in order, and the bridge's private one.
  virtual const std::vector<std::string>& page_scripts() const = 0;
  // The scripts only the documents of permitted origins get, in their own world after the core
  // interface (the first of page_scripts()) and before the rest; and the engine's address
  // patterns of those documents.
  virtual const std::vector<std::string>& permitted_page_scripts() const = 0;
  virtual const std::vector<std::string>& permitted_document_patterns() const = 0;
  virtual const std::string& bridge_world_script() const = 0;

 protected:
  ~BackendHost() = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Brings the toolkit up; during the build, on the thread that builds.
  virtual Status start(BackendHost& host) = 0;
  // Runs the loop until quit(); returns its exit code.
  virtual int run() = 0;
  virtual void quit(int code) = 0;
  // From any thread: have drain_posted_work() called on the main thread soon.
  virtual void wake() = 0;
  virtual Result<std::shared_ptr<NativeWindow>> create_window(const WindowOptions& options) = 0;
  virtual Status set_menu(const Menu& menu) = 0;
  // Puts an icon into the desktop's status area. `ready` runs on the main thread once the
  // status area took it or could not; `clicked` for each click on the icon. A chosen item
  // of its menu reaches the host as a menu activation, the way the application menu's do.
  virtual void create_status_item(const StatusItemState& state, StatusItemClicked clicked,
                                  StatusItemReady ready) = 0;
  // After the loop: every window destroyed, the toolkit let go.
  virtual void shut_down() = 0;
  // The desktop's services (opening addresses, notifications, dialogs, folders, pictures),
  // for as long as the backend lives.
  virtual platform::Desktop& desktop() = 0;

  // How this process was started.
  virtual Launch launch() const = 0;
  // During the build, on the thread that builds: makes this process the one running copy of
  // the application `identifier` names, whose later copies' launches then reach `sink`, or
  // hands launch() to the copy that already runs. Copies of other identifiers never meet.
  virtual InstanceClaim claim_instance(const std::string& identifier, HandOverSink sink) = 0;
};

}  // namespace webshell
