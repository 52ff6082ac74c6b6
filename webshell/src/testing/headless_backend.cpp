/*
 * Stands in for a real window system: windows and status items are plain records that code can
 * inspect, and chosen operations can be made to fail. A window operation goes through record first
 * and changes the window's fields only if that succeeds. The run loop sleeps until wake or quit
 * and hands posted work to the host given to start, so start has to come before run.
 */
#include "webshell/testing/headless_backend.hpp"

namespace webshell::testing {

// There are no decorations to measure, so the outer size starts equal to the inner one.
HeadlessWindow::HeadlessWindow(HeadlessBackend& backend, WindowOptions opts)
    : options(std::move(opts)), visible(options.visible), backend_(backend) {
  state_record.inner_size = options.inner_size;
  state_record.outer_size = options.inner_size;
}

// The call is noted before the failure check, so `calls` also lists refused operations. A refusal
// leaves `visible` as it was.
Status HeadlessWindow::record(const std::string& op, std::optional<bool> visible_after) {
  calls.push_back(op);
  if (failing.contains(op)) return Error{op + " refused"};
  if (visible_after) visible = *visible_after;
  return {};
}

Status HeadlessWindow::request_close() {
  if (Status s = record("request_close", std::nullopt); !s.ok()) return s;
  // The host takes windows as shared pointers, so this one is looked up in the backend's list. The
  // local pointer also keeps it alive while the events are handled.
  std::shared_ptr<HeadlessWindow> self;
  for (const auto& w : backend_.windows)
    if (w.get() == this) self = w;
  // A handler of CloseRequested can veto the close through this flag. It is read as soon as
  // window_event returns, so a later veto has no effect.
  bool prevented = false;
  backend_.host().window_event(self, CloseRequested(prevented));
  if (!prevented) {
    // Both fields change before Destroyed goes out, so a handler that asks for the state already
    // gets the error for a destroyed window.
    visible = false;
    destroyed = true;
    backend_.host().window_event(self, Destroyed{});
  }
  return {};
}

Status HeadlessWindow::minimize() {
  if (Status s = record("minimize", std::nullopt); !s.ok()) return s;
  state_record.minimized = true;
  return {};
}

Status HeadlessWindow::toggle_maximize() {
  if (Status s = record("toggle_maximize", std::nullopt); !s.ok()) return s;
  state_record.maximized = !state_record.maximized;
  return {};
}

Status HeadlessWindow::toggle_inspector() {
  if (Status s = record("toggle_inspector", std::nullopt); !s.ok()) return s;
  inspector_open = !inspector_open;
  return {};
}

Status HeadlessWindow::popup_menu(const std::vector<MenuItem>& items, std::optional<Position> at) {
  if (Status s = record("popup_menu", std::nullopt); !s.ok()) return s;
  popups.emplace_back(items, at);
  return {};
}

Result<WindowState> HeadlessWindow::state() const {
  if (destroyed) return Error{"the window \"" + options.label + "\" has been destroyed"};
  // Title and visibility live outside state_record and are filled into the copy here; whatever
  // state_record holds for them is not reported.
  WindowState s = state_record;
  s.title = options.title;
  s.visible = visible;
  return s;
}

Status HeadlessWindow::inset_controls(double x, double y) {
  if (Status s = record("inset_controls", std::nullopt); !s.ok()) return s;
  if (options.title_bar_style != TitleBarStyle::overlay) return Error{"the window has no overlay title bar"};
  controls_inset = {x, y};
  return {};
}

// The host is kept even when the start is set to fail.
Status HeadlessBackend::start(BackendHost& host) {
  host_ = &host;
  if (fail_start) return Error{*fail_start};
  return {};
}

int HeadlessBackend::run() {
  host_->loop_started();
  while (true) {
    {
      std::unique_lock lock(mutex_);
      woken_.wait(lock, [&] { return pending_ || exit_code_; });
      // Pending work goes before the exit: after wake() and quit(0) the loop drains once more and
      // only then returns 0.
      if (exit_code_ && !pending_) return *exit_code_;
      // Cleared before the drain, so a wake() that comes during it causes another round instead of
      // being lost.
      pending_ = false;
    }
    // Runs without the lock, because the posted work may itself call wake() or quit(), which take
    // it.
    host_->drain_posted_work();
  }
}

void HeadlessBackend::quit(int code) {
  std::lock_guard lock(mutex_);
  exit_code_ = code;
  woken_.notify_all();
}

void HeadlessBackend::wake() {
  std::lock_guard lock(mutex_);
  pending_ = true;
  woken_.notify_all();
}

Result<std::shared_ptr<NativeWindow>> HeadlessBackend::create_window(const WindowOptions& options) {
  if (fail_create_window) return Error{*fail_create_window};
  auto window = std::make_shared<HeadlessWindow>(*this, options);
  // Copied at creation, so later changes to failing_window_ops affect new windows only.
  window->failing = failing_window_ops;
  windows.push_back(window);
  return std::shared_ptr<NativeWindow>(window);
}

Status HeadlessBackend::set_menu(const Menu& m) {
  if (fail_set_menu) return Error{*fail_set_menu};
  menu = m;
  return {};
}

namespace {

// The handle given to the application. It shares its record with status_items, so the record can
// still be inspected, marked as removed, after the handle is destroyed.
class Shown final : public StatusItem {
 public:
  explicit Shown(std::shared_ptr<HeadlessStatusItem> item) : item_(std::move(item)) {}
  ~Shown() override { item_->removed = true; }
  void update(const StatusItemState& state) override { item_->state = state; }

 private:
  std::shared_ptr<HeadlessStatusItem> item_;
};

}  // namespace

void HeadlessBackend::create_status_item(const StatusItemState& state, StatusItemClicked clicked,
                                         StatusItemReady ready) {
  // `ready` is called before this method returns, on success as on failure, so callers must be set
  // up for the answer beforehand.
  if (fail_status_item) return ready(Error{*fail_status_item});
  auto item = std::make_shared<HeadlessStatusItem>(HeadlessStatusItem{state, std::move(clicked), false});
  status_items.push_back(item);
  ready(std::unique_ptr<StatusItem>(std::make_unique<Shown>(item)));
}

InstanceClaim HeadlessBackend::claim_instance(const std::string& identifier, HandOverSink sink) {
  claimed_for = identifier;
  // Only a primary instance receives launches from others; for any other claim the sink is
  // dropped, and hand_over returns false unless an earlier claim left one.
  if (claim == InstanceClaim::primary) hand_over_sink_ = std::move(sink);
  return claim;
}

bool HeadlessBackend::hand_over(Launch launch) {
  if (!hand_over_sink_) return false;
  hand_over_sink_(std::move(launch));
  return true;
}

}  // namespace webshell::testing
