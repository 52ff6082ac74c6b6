#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/listeners.hpp"
#include "app/main_queue.hpp"
#include "bridge/bridge.hpp"
#include "services/menu_commands.hpp"
#include "services/resource_table.hpp"
#include "services/tray_commands.hpp"
#include "webshell/app/app.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::detail {

// What AppBuilder collected.
struct Assembly {
  std::vector<std::shared_ptr<Facility>> facilities;
  SetupStep setup;
  std::vector<MenuHandler> menu_handlers;
  std::vector<WindowHandler> window_handlers;
};

// The state of one application behind its handles: the backend, the program's handlers,
// the windows by label, the native listeners and the queue to the main thread.
class Runtime final : public BackendHost, public std::enable_shared_from_this<Runtime> {
 public:
  Runtime(AppContext context, std::unique_ptr<Backend> backend, Assembly assembly);

  // Build: the backend comes up, then the facilities in registration order.
  Status build();
  [[noreturn]] void run(RunHandler handler);

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_.load(); }
  bool post(std::function<void()> work) override { return queue_.post(std::move(work)); }

  std::optional<Window> find_window(std::string_view label);
  std::vector<Window> all_windows();
  Result<Window> create_window(WindowOptions options);
  Status set_menu(const Menu& menu);
  std::size_t resource_count() const { return resources_.size(); }
  std::vector<CommandDeclaration> commands() const { return bridge_.declarations(); }
  // To native listeners on the calling thread, and to page listeners on the main thread.
  bool emit(std::string_view event, const nlohmann::json& payload, std::optional<std::string_view> target);
  Listeners& listeners() { return listeners_; }
  // The pages' listeners, for the facilities' own ways of listening. Main thread only.
  PageListeners& page_listeners() { return bridge_.listeners(); }
  void quit(int code);
  const std::vector<std::shared_ptr<Facility>>& facilities() const { return assembly_.facilities; }
  // The backend's desktop services, for the facilities.
  platform::Desktop& desktop() { return backend_->desktop(); }

  // The platform's side of the single running copy and of deep links, for the facilities.
  Launch launch() const { return backend_->launch(); }
  // Claims the running copy for the application's identifier; each later copy's launch goes
  // to `on_hand_over` on the backend's thread, with a handle to this application.
  InstanceClaim claim_instance(std::function<void(const AppHandle&, Launch)> on_hand_over);
  // Raises a run event the way the platform does: on the main thread, after the work queued
  // there already, through the facilities and then the program's handler. A reopen event
  // gets its has-visible-windows flag from the windows as they are then.
  bool raise(RunEvent event);

  // BackendHost
  const AppContext& context() const override { return context_; }
  void loop_started() override;
  void run_event(const RunEvent& event) override;
  void window_event(const std::shared_ptr<NativeWindow>& window, const WindowEvent& event) override;
  void menu_activated(std::string_view id) override;
  void drain_posted_work() override { queue_.drain(); }
  Status bridge_document(const std::shared_ptr<NativeWindow>& window, std::string_view message) override;
  Status bridge_admits(const std::shared_ptr<NativeWindow>& window, std::size_t length,
                       std::string_view head) const override {
    return bridge_.admits(window->label(), length, head);
  }
  void bridge_message(const std::shared_ptr<NativeWindow>& window, std::string message,
                      BridgeAnswer answer) override;
  std::optional<std::string> page_refusal(const PageAsking& asking) override;
  bool may_open_externally(const std::shared_ptr<NativeWindow>& window,
                           std::string_view address) const override;
  void open_externally(const std::shared_ptr<NativeWindow>& window, const std::string& address) override;
  const std::vector<std::string>& page_scripts() const override { return page_scripts_; }
  const std::vector<std::string>& permitted_page_scripts() const override { return permitted_page_scripts_; }
  const std::vector<std::string>& permitted_document_patterns() const override { return permitted_patterns_; }
  const std::string& bridge_world_script() const override;

 private:
  AppHandle handle() { return AppHandle(shared_from_this()); }
  Status on_main_thread_only(std::string_view what) const;
  bool any_window_visible();
  Status install_menu(const Menu& menu);
  void deliver_to_pages(std::string_view event, const nlohmann::json& payload,
                        std::optional<std::string_view> target);
  // The web view shows the document `token` now, or none when it is empty: whatever the
  // document before made (its objects, tray icons among them, and its listeners) goes.
  void document_shown(std::string_view webview, std::string token);

  const AppContext context_;
  std::unique_ptr<Backend> backend_;
  Assembly assembly_;
  RunHandler run_handler_;
  std::atomic<std::thread::id> main_thread_;
  std::atomic<bool> ended_{false};
  MainQueue queue_;
  Listeners listeners_;
  PageGate gate_;            // main thread only
  Bridge bridge_;            // main thread only
  ResourceTable resources_;  // main thread only
  PageMenus page_menus_;     // main thread only
  Menu program_menu_;        // the last menu the program installed; main thread only
  PageTrays page_trays_;     // main thread only
  std::map<std::string, std::string, std::less<>> shown_documents_;  // tokens by web view; main thread only
  std::vector<std::string> page_scripts_;
  std::vector<std::string> permitted_page_scripts_;
  std::vector<std::string> permitted_patterns_;
  std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<NativeWindow>, std::less<>> windows_;
};

// The shell's own facilities reach the runtime behind a handle through this.
struct HandleAccess {
  static Runtime& runtime(const AppHandle& app) { return *app.runtime_; }
};

}  // namespace webshell::detail
