#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "webshell/base/result.hpp"

namespace webshell {

namespace detail {
class Runtime;
}
class NativeWindow;

// A size in logical pixels.
struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

enum class TitleBarStyle {
  visible,  // the toolkit's own title bar above the content
  overlay,  // the content covers the whole window; the window controls float over it
};

// Everything a new window with one web view is made from. Options left alone keep the
// defaults written here.
struct WindowOptions {
  std::string label;  // of the window and of its web view; unique in the application
  std::string url;    // loaded at creation
  std::string title;
  Size inner_size{800, 600};              // content area
  std::optional<Size> min_inner_size;     // none: as small as the content allows
  std::optional<std::string> user_agent;  // none: the engine's own
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  bool hidden_title = false;  // no title text drawn; the title still names the window to the system
  bool visible = true;        // shown and given the focus when created
  friend bool operator==(const WindowOptions&, const WindowOptions&) = default;
};

// A copyable reference to one window of the application, cheap to copy and usable from
// any thread. On the main thread an operation is carried out before it returns and reports
// its failure; from any other thread it is handed to the main thread and reports only
// whether it could be handed over.
class Window {
 public:
  Window(std::shared_ptr<detail::Runtime> runtime, std::shared_ptr<NativeWindow> native);

  const std::string& label() const;

  Status hide() const;   // off the screen, not destroyed: the page keeps running
  Status show() const;   // on the screen, in front, with the focus
  Status focus() const;  // to the front with the focus; nothing while hidden or minimised
  Status minimize() const;
  Status request_close() const;  // the close button's path: raises a close request

  // Runs `op` on the native window, on the main thread, the same way as the operations
  // above; facilities reach the window through this.
  Status with_native(std::function<Status(NativeWindow&)> op) const;

  friend bool operator==(const Window& a, const Window& b) { return a.native_ == b.native_; }

 private:
  std::shared_ptr<detail::Runtime> runtime_;
  std::shared_ptr<NativeWindow> native_;
};

// Something asks the window to close: its close button, the close-window menu item or the
// page. A handler that wants the window to stay calls prevent_close() while it runs; the
// event must not be kept beyond the call.
class CloseRequested {
 public:
  explicit CloseRequested(bool& prevented) : prevented_(&prevented) {}
  void prevent_close() const { *prevented_ = true; }

 private:
  bool* prevented_;
};

struct FocusChanged {
  bool focused = false;
};

struct Destroyed {};

using WindowEvent = std::variant<CloseRequested, FocusChanged, Destroyed>;

}  // namespace webshell
