/*
 * Ties one application together: it fills the command table, gathers the page scripts, starts the
 * backend, runs its loop and carries events between the platform, the program and the pages.
 * build() comes first, then run(), which does not return. Run events go to the facilities first
 * and then to the program's handler. The pages' state belongs to the main thread, so other threads
 * reach it through the queue, while the window map has a lock of its own. What a document made is
 * tracked by its token or web view and cleared when another document takes its place.
 */
#include "app/runtime.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <type_traits>

#include "app/page_scripts.hpp"
#include "bridge/bridge_message.hpp"
#include "bridge/permitted_documents.hpp"
#include "services/app_commands.hpp"
#include "services/image_commands.hpp"
#include "services/path_commands.hpp"
#include "services/webview_commands.hpp"
#include "services/window_commands.hpp"

namespace webshell::detail {

// Members are built in the order the header declares them, and later ones lean on earlier ones:
// the gate reads the context's permissions, the bridge takes the gate, the menus and trays take
// the resource table. Keep that order when adding members. shared_from_this() does not work until
// the constructor is done, so the lambdas capture the plain pointer.
Runtime::Runtime(AppContext context, std::unique_ptr<Backend> backend, Assembly assembly)
    : context_(std::move(context)),
      backend_(std::move(backend)),
      assembly_(std::move(assembly)),
      main_thread_(std::this_thread::get_id()),
      queue_([this] { backend_->wake(); }),
      gate_(context_.permissions),
      bridge_(gate_),
      page_menus_(resources_, [this](const Menu& menu) { return install_menu(menu); }),
      page_trays_(
          resources_,
          [this](const StatusItemState& state, StatusItemClicked clicked, StatusItemReady ready) {
            backend_->create_status_item(state, std::move(clicked), std::move(ready));
          },
          [this](std::string_view event, const nlohmann::json& payload) {
            (void)emit(event, payload, std::nullopt);
          }) {
  page_menus_.show_elsewhere(page_trays_);
}

Status Runtime::build() {
  // on_main_thread() compares against this. The thread that builds counts as the main one,
  // whichever thread constructed the runtime, and run() records its own caller again.
  main_thread_ = std::this_thread::get_id();
  // The shell's own scripts come first, so the facilities' scripts find the core interface.
  page_scripts_ = {core_script(), drag_regions_script()};
  if (context_.config.app.global_script_interface) page_scripts_.push_back(global_api_script());
  add_app_commands(bridge_.commands(), bridge_.listeners());
  add_resource_commands(bridge_.commands(), resources_);
  add_image_commands(bridge_.commands(), resources_, backend_->desktop());
  page_menus_.add_commands(bridge_.commands());
  page_trays_.add_commands(bridge_.commands());
  add_path_commands(bridge_.commands(), backend_->desktop());
  add_webview_commands(bridge_.commands());
  add_window_commands(bridge_.commands());
  for (const auto& facility : assembly_.facilities) {
    facility->register_commands(bridge_.commands());
    for (std::string& script : facility->page_scripts(context_)) page_scripts_.push_back(std::move(script));
    for (std::string& script : facility->permitted_page_scripts(context_))
      permitted_page_scripts_.push_back(std::move(script));
  }
  permitted_patterns_ = detail::permitted_document_patterns(context_.permissions);
  // The backend receives this runtime as its host and can ask it for the scripts and patterns, so
  // they are gathered before it starts.
  if (Status started = backend_->start(*this); !started.ok()) return started;
  for (const auto& facility : assembly_.facilities) {
    // The first facility that fails ends the build, and those registered after it are not
    // initialised.
    if (Status s = facility->init(handle()); !s.ok())
      return Error{"the " + std::string(facility->name()) +
                   " facility failed to start: " + s.error().message};
  }
  return {};
}

void Runtime::run(RunHandler handler) {
  main_thread_ = std::this_thread::get_id();
  run_handler_ = std::move(handler);
  int code = backend_->run();
  // Sent while the queue, the listeners and the windows are still in place, so handlers of the
  // exit event can use them.
  run_event(Exit{code});

  // Nothing reaches the program once the exit event has been handled.
  ended_ = true;
  // Closed before the backend shuts down: a later post fails instead of calling wake() on a
  // backend that has stopped.
  queue_.close();
  listeners_.clear();
  backend_->shut_down();
  {
    std::lock_guard lock(windows_mutex_);
    windows_.clear();
  }
  std::fflush(nullptr);
  // std::exit does not unwind the stack, so objects held by the callers are not destroyed; that is
  // why the teardown above is done by hand.
  std::exit(code);
}

std::optional<Window> Runtime::find_window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return Window(shared_from_this(), it->second);
}

std::vector<Window> Runtime::all_windows() {
  std::lock_guard lock(windows_mutex_);
  std::vector<Window> all;
  for (const auto& [label, native] : windows_) all.emplace_back(shared_from_this(), native);
  return all;
}

Status Runtime::on_main_thread_only(std::string_view what) const {
  if (on_main_thread()) return {};
  return Error{std::string(what) + " is possible on the main thread only"};
}

Result<Window> Runtime::create_window(WindowOptions options) {
  if (Status s = on_main_thread_only("creating a window"); !s.ok()) return s.error();
  if (options.label.empty()) return Error{"a window needs a label"};
  // This check and the insert below take the lock separately. Being on the main thread is what
  // keeps another thread from adding the same label in between.
  if (find_window(options.label)) return Error{"a window labelled \"" + options.label + "\" already exists"};
  // Called without the lock, which is not recursive: a backend that calls back into a window
  // lookup would otherwise deadlock.
  Result<std::shared_ptr<NativeWindow>> native = backend_->create_window(options);
  if (!native.ok()) return native.error();
  {
    std::lock_guard lock(windows_mutex_);
    windows_.emplace(options.label, native.value());
  }
  return Window(shared_from_this(), std::move(native).value());
}

Status Runtime::set_menu(const Menu& menu) {
  if (Status s = on_main_thread_only("installing the menu"); !s.ok()) return s;
  if (Status s = install_menu(menu); !s.ok()) return s;
  page_menus_.forget_installed();
  // Recorded only once the backend has accepted it. After a failure the earlier menu stays the one
  // that document_shown() brings back.
  program_menu_ = menu;
  return {};
}

// Shared by the program's menus and the pages' ones. It leaves program_menu_ alone, so a page's
// menu cannot become the one restored later.
Status Runtime::install_menu(const Menu& menu) {
  if (Status s = validate(menu); !s.ok()) return s;
  return backend_->set_menu(menu);
}

bool Runtime::emit(std::string_view event, const nlohmann::json& payload,
                   std::optional<std::string_view> target) {
  if (ended_) return false;
  // Native listeners hear the event whatever the target; the target narrows the delivery to pages
  // only.
  for (const EventListener& listener : listeners_.of(event)) listener(payload);
  if (on_main_thread()) {
    deliver_to_pages(event, payload, target);
    return true;
  }
  // Queued work holds the runtime weakly because the queue is a member of it: a strong pointer
  // there would keep the runtime alive through itself. The event name and target are copied into
  // strings, since the caller's views may be gone when the work runs.
  std::weak_ptr<Runtime> self = weak_from_this();
  std::optional<std::string> to = target ? std::optional<std::string>(*target) : std::nullopt;
  return post([self, event = std::string(event), payload, to] {
    if (auto rt = self.lock()) rt->deliver_to_pages(event, payload, to);
  });
}

void Runtime::deliver_to_pages(std::string_view event, const nlohmann::json& payload,
                               std::optional<std::string_view> target) {
  for (const PageListeners::Delivery& d : bridge_.listeners().deliveries(event, target)) {
    std::shared_ptr<NativeWindow> window;
    {
      // The lock covers the lookup alone, and the shared pointer keeps the window alive while the
      // script is handed over. Windows are keyed by window label, so a delivery arrives only where
      // the web view bears the same label.
      std::lock_guard lock(windows_mutex_);
      if (auto it = windows_.find(d.webview); it != windows_.end()) window = it->second;
    }
    if (window) window->run_bridge_script(event_delivery_script(d.token, event, d.handlers, payload));
  }
}

Status Runtime::bridge_document(const std::shared_ptr<NativeWindow>& window, std::string_view message) {
  try {
    bridge_.open_document(window->webview_label(), message);
  } catch (const std::invalid_argument& e) {
    return Error{e.what()};
  }
  // Reached only when the bridge has accepted the message, so a malformed one leaves the recorded
  // document and its objects untouched.
  document_shown(window->webview_label(), parse_bridge_document(message).token);
  return {};
}

// For example, if a web view showed token A and now reports B, the listeners, resources and menu
// of A go first and B is recorded last. An empty token does the same clearing and records nothing.
void Runtime::document_shown(std::string_view webview, std::string token) {
  auto it = shown_documents_.find(webview);
  if (it != shown_documents_.end() && it->second == token) return;  // the same document, reported again
  if (it != shown_documents_.end()) {
    // Taken out before the erase destroys the entry, since the clean-up below still needs the
    // token.
    const std::string gone = std::move(it->second);
    shown_documents_.erase(it);
    // Listeners are kept per web view until its next document listens: the old document's
    // must not hear anything meanwhile.
    bridge_.listeners().forget(webview);
    resources_.close_owned_by(gone);
    // A menu the page installed goes with the document: the program's own comes back.
    if (page_menus_.document_gone(gone)) (void)install_menu(program_menu_);
  }
  if (!token.empty()) shown_documents_.emplace(std::string(webview), std::move(token));
}

void Runtime::bridge_message(const std::shared_ptr<NativeWindow>& window, std::string message,
                             BridgeAnswer answer) {
  // Commands may answer from any thread; the engine takes answers on the main thread only.
  std::weak_ptr<Runtime> self = weak_from_this();
  // An answer that comes after the runtime is gone, or after the queue has closed, is dropped.
  auto on_main = [self, answer = std::move(answer)](Answered how, std::string text) {
    auto rt = self.lock();
    if (!rt) return;
    if (rt->on_main_thread())
      answer(how, std::move(text));
    else
      (void)rt->post([answer, how, text = std::move(text)]() mutable { answer(how, std::move(text)); });
  };
  bridge_.handle(handle(), window->label(), window->webview_label(), message, std::move(on_main));
}

// The opener's command: only an application that registered the opener opens links so.
constexpr std::string_view OPEN_URL_COMMAND = "plugin:opener|open_url";

std::optional<std::string> Runtime::page_refusal(const PageAsking& asking) {
  return gate_.refusal(asking);
}

bool Runtime::may_open_externally(const std::shared_ptr<NativeWindow>& window,
                                  std::string_view address) const {
  return bridge_.may_open(context_, OPEN_URL_COMMAND, window->label(), window->webview_label(), address);
}

void Runtime::open_externally(const std::shared_ptr<NativeWindow>& window, const std::string& address) {
  // A refused address is dropped silently, and the outcome of opening a permitted one is ignored.
  if (may_open_externally(window, address))
    backend_->desktop().open_with_default_handler(address, [](Status) {});
}

const std::string& Runtime::bridge_world_script() const {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid. The detail:: prefix is needed because this method hides the free function of the same
  // name.
  static const std::string script = detail::bridge_world_script();
  return script;
}

InstanceClaim Runtime::claim_instance(std::function<void(const AppHandle&, Launch)> on_hand_over) {
  // The backend keeps the sink for as long as it listens: it holds the runtime weakly.
  std::weak_ptr<Runtime> self = weak_from_this();
  return backend_->claim_instance(context_.config.identity.identifier,
                                  [self, on_hand_over = std::move(on_hand_over)](Launch launch) {
                                    if (auto rt = self.lock()) on_hand_over(rt->handle(), std::move(launch));
                                  });
}

bool Runtime::raise(RunEvent event) {
  std::weak_ptr<Runtime> self = weak_from_this();
  return post([self, event = std::move(event)]() mutable {
    auto rt = self.lock();
    if (!rt) return;
    if (auto* reopen = std::get_if<Reopen>(&event)) reopen->has_visible_windows = rt->any_window_visible();
    rt->run_event(event);
  });
}

// state() runs under the windows lock, so it must not lead back into a method that takes it. A
// window whose state cannot be read counts as not visible.
bool Runtime::any_window_visible() {
  std::lock_guard lock(windows_mutex_);
  for (const auto& [label, window] : windows_) {
    Result<WindowState> state = window->state();
    if (state.ok() && state.value().visible) return true;
  }
  return false;
}

void Runtime::quit(int code) {
  // From another thread the request waits behind work already queued, and is lost if the queue has
  // closed.
  if (on_main_thread()) {
    backend_->quit(code);
    return;
  }
  std::weak_ptr<Runtime> self = weak_from_this();
  (void)post([self, code] {
    if (auto rt = self.lock()) rt->backend_->quit(code);
  });
}

void Runtime::loop_started() {
  if (assembly_.setup) {
    // A failed setup ends the process at once with status 1: neither Ready nor the Exit event of
    // run() is sent.
    if (Status s = assembly_.setup(handle()); !s.ok()) {
      std::fprintf(stderr, "Failed to setup app: %s\n", s.error().message.c_str());
      std::fflush(nullptr);
      std::exit(1);
    }
  }
  run_event(Ready{});
}

void Runtime::run_event(const RunEvent& event) {
  AppHandle app = handle();
  for (const auto& facility : assembly_.facilities) facility->on_run_event(app, event);
  // Empty until run() stores it, so events during build() reach the facilities only.
  if (run_handler_) run_handler_(app, event);
}

void Runtime::window_event(const std::shared_ptr<NativeWindow>& native, const WindowEvent& event) {
  Window window(shared_from_this(), native);
  // Handlers run before the clean-up below, so on Destroyed they can still find the window by its
  // label.
  for (const auto& handler : assembly_.window_handlers) handler(window, event);
  if (std::holds_alternative<Destroyed>(event)) {
    {
      std::lock_guard lock(windows_mutex_);
      // The pointer is compared too, so that a late event for an old window cannot remove a newer
      // one with the same label.
      if (auto it = windows_.find(native->label()); it != windows_.end() && it->second == native)
        windows_.erase(it);
    }
    bridge_.close_documents(native->webview_label());
    // No document follows, so the empty token clears what the last one made.
    document_shown(native->webview_label(), "");
  }
}

void Runtime::menu_activated(std::string_view id) {
  AppHandle app = handle();
  MenuEvent event{std::string(id)};
  // The program's handlers hear each activation first, including those of items a page installed;
  // the page menus get the id afterwards.
  for (const auto& handler : assembly_.menu_handlers) handler(app, event);
  page_menus_.activated(app, id);
}

}  // namespace webshell::detail
