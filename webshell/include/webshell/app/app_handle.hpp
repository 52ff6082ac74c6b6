#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "webshell/app/config.hpp"
#include "webshell/app/events.hpp"
#include "webshell/app/facility.hpp"
#include "webshell/app/menu.hpp"
#include "webshell/app/window.hpp"
#include "webshell/base/result.hpp"

namespace webshell {

namespace detail {
class Runtime;
struct HandleAccess;
}  // namespace detail

struct CommandDeclaration;  // webshell/app/commands.hpp

using ListenerId = std::uint64_t;
using EventListener = std::function<void(const nlohmann::json& payload)>;

// The running application, as a small copyable value that every handler is given and that
// may be copied to, and used from, any thread.
class AppHandle final : public EventSink {
 public:
  explicit AppHandle(std::shared_ptr<detail::Runtime> runtime);

  // The window with this label, if one exists.
  std::optional<Window> get_window(std::string_view label) const;
  // Every window, by label.
  std::vector<Window> windows() const;

  // Sends an event to every listener of its name, on the calling thread. False once the
  // application has ended.
  bool emit(std::string_view event, const nlohmann::json& payload) const override;
  // The same, but page listeners hear it only in the web view labelled `target` (or when
  // they listen for that target); native listeners hear every event.
  bool emit_to(std::string_view target, std::string_view event, const nlohmann::json& payload) const;

  // Calls `listener` for every event of that name, whoever it was sent to, until unlisten.
  ListenerId listen(std::string event, EventListener listener) const;
  void unlisten(ListenerId id) const;

  // Queues `work` for the main thread, in order. False once the run loop has ended.
  bool run_on_main_thread(std::function<void()> work) const;

  // Main thread only. Creates a window with one web view and starts loading its address;
  // fails when the label is empty or taken.
  Result<Window> create_window(WindowOptions options) const;

  // Main thread only. Makes `menu` the application menu, replacing the one before; on
  // failure the menu before stays.
  Status set_menu(Menu menu) const;

  // Ends the run loop with `code`; from any thread.
  void exit(int code) const;

  const AppContext& context() const;

  // Main thread only. How many objects the pages made (images, menus) are still open.
  std::size_t resource_count() const;
  // Main thread only. Every command registered for pages (the shell's own and its
  // facilities'), by wire name, whether or not the permission table grants them.
  std::vector<CommandDeclaration> commands() const;

  // The registered facility of type F, if there is one.
  template <class F>
  std::shared_ptr<F> facility() const {
    for (const auto& f : facilities())
      if (auto found = std::dynamic_pointer_cast<F>(f)) return found;
    return nullptr;
  }

 private:
  friend struct detail::HandleAccess;
  const std::vector<std::shared_ptr<Facility>>& facilities() const;

  std::shared_ptr<detail::Runtime> runtime_;
};

}  // namespace webshell
