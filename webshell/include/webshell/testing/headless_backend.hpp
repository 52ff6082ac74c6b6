#pragma once

// A backend with no display, for tests of programs written against the shell: windows and
// menus are records of what was asked, and the run loop runs posted work until quit.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "webshell/backend/backend.hpp"
#include "webshell/testing/recording_desktop.hpp"

namespace webshell::testing {

class HeadlessBackend;

class HeadlessWindow final : public NativeWindow {
 public:
  HeadlessWindow(HeadlessBackend& backend, WindowOptions options);

  const std::string& label() const override { return options.label; }
  Status hide() override { return record("hide", false); }
  Status show() override { return record("show", true); }
  Status focus() override { return record("focus", std::nullopt); }
  Status minimize() override;
  Status request_close() override;
  Status inset_controls(double x, double y) override;
  Status start_dragging() override { return record("start_dragging", std::nullopt); }
  Status toggle_maximize() override;
  Result<WindowState> state() const override;
  Result<MonitorLayout> monitors() const override { return screens; }
  Result<Rect> webview_bounds() const override { return Rect{{}, state_record.inner_size}; }
  Status toggle_inspector() override;
  Status popup_menu(const std::vector<MenuItem>& items, std::optional<Position> at) override;
  void run_bridge_script(const std::string& script) override { bridge_scripts.push_back(script); }

  WindowOptions options;
  bool visible;
  bool destroyed = false;
  std::optional<std::pair<double, double>> controls_inset;
  // What the queries report; `title` and `visible` come from the members above.
  WindowState state_record;
  MonitorLayout screens;
  bool inspector_open = false;
  std::vector<std::string> calls;           // every operation asked for, in order, failed ones too
  std::set<std::string> failing;            // operations that fail, by the names used in `calls`
  std::vector<std::string> bridge_scripts;  // run in the bridge's world, in order
  std::vector<std::pair<std::vector<MenuItem>, std::optional<Position>>> popups;  // in order

 private:
  Status record(const std::string& op, std::optional<bool> visible_after);
  HeadlessBackend& backend_;
};

// A tray icon as the status area would hold it: what it shows now, and its clicks.
struct HeadlessStatusItem {
  StatusItemState state;
  StatusItemClicked clicked;
  bool removed = false;
};

class HeadlessBackend final : public Backend {
 public:
  // Fails with `fail_start` when a test sets it.
  Status start(BackendHost& host) override;
  // Runs posted work on the calling thread until quit(), and returns its code.
  int run() override;
  void quit(int code) override;
  void wake() override;
  // A HeadlessWindow added to `windows`, or fails with `fail_create_window`.
  Result<std::shared_ptr<NativeWindow>> create_window(const WindowOptions& options) override;
  // Keeps the menu in `menu`, or fails with `fail_set_menu`.
  Status set_menu(const Menu& menu) override;
  // Shows the icon at once, or fails with `fail_status_item`.
  void create_status_item(const StatusItemState& state, StatusItemClicked clicked,
                          StatusItemReady ready) override;
  void shut_down() override {}
  platform::Desktop& desktop() override { return desktop_services; }
  Launch launch() const override { return own_launch; }
  InstanceClaim claim_instance(const std::string& identifier, HandOverSink sink) override;

  // Raises a menu activation, as a click on the item would.
  void activate(std::string_view id) { host_->menu_activated(id); }

  BackendHost& host() { return *host_; }

  // Hands `launch` over as a later copy would, on the calling thread (the backend's own
  // thread in a real backend); false when this copy does not listen.
  bool hand_over(Launch launch);

  // Switches a test sets before the step they break.
  std::optional<std::string> fail_start;
  std::optional<std::string> fail_create_window;
  std::optional<std::string> fail_set_menu;
  std::optional<std::string> fail_status_item;
  std::set<std::string> failing_window_ops;      // copied into every window created
  Launch own_launch{{"program"}, "/"};           // what launch() answers
  InstanceClaim claim = InstanceClaim::primary;  // what claim_instance() answers

  std::optional<std::string> claimed_for;  // the identifier claim_instance() was given

  std::vector<std::shared_ptr<HeadlessWindow>> windows;           // in creation order
  std::optional<Menu> menu;                                       // the installed one
  std::vector<std::shared_ptr<HeadlessStatusItem>> status_items;  // in creation order
  RecordingDesktop desktop_services;                              // what desktop() gives

 private:
  BackendHost* host_ = nullptr;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
  std::optional<int> exit_code_;
  HandOverSink hand_over_sink_;
};

}  // namespace webshell::testing
