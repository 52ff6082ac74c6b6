#include "gtk/application/gtk_backend.hpp"
#include "webshell/backend/platform_backend.hpp"

#include <gtk/gtkunixprint.h>
#include <webkit/webkit.h>

#include <cstdlib>

#include "gtk/application/about_dialog.hpp"
#include "gtk/application/end_signals.hpp"
#include "gtk/application/local_scheme.hpp"
#include "gtk/application/spelling.hpp"
#include "gtk/application/web_process_extensions.hpp"
#include "gtk/desktop/status_notifier.hpp"
#include "gtk/render_setup.hpp"
#include "gtk/window/download_guard.hpp"
#include "gtk/window/page_first_keys.hpp"
#include "instance/instance_claim.hpp"
#include "instance/process_launch.hpp"
#include "platform/private_folder.hpp"

namespace webshell {

std::unique_ptr<Backend> platform_backend() {
  return std::make_unique<gtk::GtkBackend>();
}

namespace gtk {
namespace {

// The page runs under the whole window: the strip and the window frame add nothing of
// their own around it (no border, margin or shadow in a window drawn without a compositor).
constexpr const char* STYLE = R"css(
window.webshell-overlay.csd, window.webshell-overlay.solid-csd {
  margin: 0; padding: 0; border: none; border-radius: 0; box-shadow: none;
}
.webshell-title-strip, .webshell-title-strip windowcontrols { background: transparent; }
.webshell-find-bar {
  background: @theme_bg_color; padding: 4px; border-radius: 8px; box-shadow: 0 1px 4px alpha(black, 0.35);
}
)css";

void install_style() {
  const ObjectRef<GtkCssProvider> provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), STYLE, -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The engine keeps local storage, IndexedDB and caches in its per-application folders, but
// cookies only in memory unless told where to store them: without this, a user who signed in
// would be signed out by every restart. They go beside the rest of the website data.
// All of it is the signed-in session: the folders are the user's alone before the engine's
// processes start and make anything in them, whatever the umask, and so is the cookie
// database itself (SQLite gives its journal the database's rights).
Status keep_website_data() {
  WebKitNetworkSession* session = webkit_network_session_get_default();
  if (webkit_network_session_is_ephemeral(session)) return {};
  WebKitWebsiteDataManager* data = webkit_network_session_get_website_data_manager(session);
  const char* data_dir = webkit_website_data_manager_get_base_data_directory(data);
  const char* cache_dir = webkit_website_data_manager_get_base_cache_directory(data);
  for (const char* dir : {data_dir, cache_dir}) {
    if (dir == nullptr) continue;
    if (Status s = detail::make_private_folder(dir, detail::WiderRights::narrow); !s.ok())
      return Error{"cannot keep the website data private: " + s.error().message};
  }
  if (data_dir == nullptr) return {};
  const OwnedString path(g_build_filename(data_dir, "cookies.sqlite", nullptr));
  Status private_file = detail::make_private_file(path.get());
  if (private_file.ok())
    webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                                 path.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  if (!private_file.ok())
    return Error{"cannot keep the website data private: " + private_file.error().message};
  return {};
}

// On a new account the data and cache homes (~/.local/share, ~/.cache) are missing, and the
// toolkit and the engine make them, ~/.local too, with the umask's rights as they start. The
// base-directory rules ask that a folder made for the user be the user's alone, so they are
// made so first. Folders that exist are left as the user has them.
Status make_data_homes() {
  for (const char* home : {g_get_user_data_dir(), g_get_user_cache_dir()})
    if (Status made = detail::make_missing_folders(home); !made.ok())
      return Error{"cannot make the folders for the website data: " + made.error().message};
  return {};
}

const char* editing_command(MenuRole role) {
  switch (role) {
    case MenuRole::undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case MenuRole::redo: return WEBKIT_EDITING_COMMAND_REDO;
    case MenuRole::cut: return WEBKIT_EDITING_COMMAND_CUT;
    case MenuRole::copy: return WEBKIT_EDITING_COMMAND_COPY;
    case MenuRole::paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case MenuRole::select_all: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default: return nullptr;
  }
}

}  // namespace

GtkBackend::~GtkBackend() {
  menu_.reset();
  popup_.reset();
  app_.reset();  // before the members declared after it go, as ever
}

Status GtkBackend::start(BackendHost& host) {
  host_ = &host;
  const AppContext& ctx = host.context();
  // The engine keeps its website data (cookies, local storage) in folders named after the
  // program: the identifier, so that every build of the application finds the same ones.
  g_set_prgname(ctx.config.identity.identifier.c_str());
  g_set_application_name(ctx.config.identity.product_name.c_str());
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* token = std::getenv(name);
    if (token != nullptr && token[0] != '\0') {
      own_activation_token_ = token;
      break;
    }
  }
  if (Status homes = make_data_homes(); !homes.ok()) return homes;
  // The renderers are chosen once, from the environment, when the toolkit starts.
  apply_render_settings();
  if (!gtk_init_check()) return Error{"cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)"};
  apply_toolkit_render_settings();

  // The one running copy is found through claim_instance's socket, not the session bus: a
  // later copy hands over its whole command line exactly as given, within bounded waits,
  // with or without a session bus.
  app_ = adopt(gtk_application_new(ctx.config.identity.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
  g_signal_connect(app_.get(), "activate", G_CALLBACK(on_activate), this);
  auto activate = [this](const MenuItem& item) { activated(item); };
  menu_ = std::make_unique<MenuBinding>(app_.get(), "menu", activate);
  popup_ = std::make_unique<MenuBinding>(app_.get(), "popup", activate);

  end_signals_ = std::make_unique<EndSignals>([this] {
    close_print_dialogs();
    quit(0);
  });

  install_style();
  clipboard_ = std::make_unique<ForeignClipboard>(gdk_display_get_default());
  if (Status loaded = load_web_process_extensions(webkit_web_context_get_default()); !loaded.ok())
    return loaded;
  appearance_ = std::make_unique<DesktopAppearance>();
  if (Status kept = keep_website_data(); !kept.ok()) return kept;
  register_local_scheme(webkit_web_context_get_default(), ctx);
  check_spelling(webkit_web_context_get_default());
  return {};
}

int GtkBackend::run() {
  g_application_run(G_APPLICATION(app_.get()), 0, nullptr);
  end_signals_.reset();
  return exit_code_;
}

void GtkBackend::on_activate(GApplication* app, gpointer data) {
  auto* self = static_cast<GtkBackend*>(data);
  if (self->started_) return;
  self->started_ = true;
  // The application lives on with no window on the screen, until it is told to quit.
  g_application_hold(app);
  // Only a copy that runs gets here: one that handed its launch to the running copy has ended.
  remove_download_leftovers();
  self->host_->loop_started();
}

void GtkBackend::close_print_dialogs() {
  // A print dialog runs a loop of its own until it is answered, and the run cannot end
  // while that loop runs: it is cancelled, as the user's Cancel would.
  GListModel* toplevels = gtk_window_get_toplevels();
  std::vector<ObjectRef<GtkWidget>> dialogs;
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    const ObjectRef<GObject> item = adopt(G_OBJECT(g_list_model_get_item(toplevels, i)));
    if (GTK_IS_PRINT_UNIX_DIALOG(item.get())) dialogs.push_back(ref_of(GTK_WIDGET(item.get())));
  }
  for (const auto& dialog : dialogs) gtk_dialog_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_CANCEL);
}

void GtkBackend::quit(int code) {
  exit_code_ = code;
  g_application_quit(G_APPLICATION(app_.get()));
}

void GtkBackend::wake() {
  // An idle source, never a direct call: the caller may hold the queue's lock.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        static_cast<GtkBackend*>(data)->host_->drain_posted_work();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

Result<std::shared_ptr<NativeWindow>> GtkBackend::create_window(const WindowOptions& options) {
  auto window =
      GtkNativeWindow::create(app_.get(), *host_, options, menu_->model(), *popup_, activation_token_);
  run_menu_keys_after_page(window->gtk_window(), menu_->shortcuts());
  std::erase_if(windows_, [](const auto& w) { return w.expired(); });
  windows_.push_back(window);
  return std::shared_ptr<NativeWindow>(window);
}

Status GtkBackend::set_menu(const Menu& menu) {
  if (Status s = menu_->bind(menu, host_->context().package.name); !s.ok()) return s;
  for (const auto& weak : windows_)
    if (auto w = weak.lock()) w->set_menu(menu_->model());
  return {};
}

void GtkBackend::create_status_item(const StatusItemState& state, StatusItemClicked clicked,
                                    StatusItemReady ready) {
  create_status_notifier(
      state, host_->context().package.name, std::move(clicked),
      [this](const MenuItem& item) { activated(item); }, std::move(ready));
}

void GtkBackend::activated(const MenuItem& item) {
  host_->menu_activated(item.id);
  if (item.kind == MenuItem::Kind::predefined) perform(item);
}

std::shared_ptr<GtkNativeWindow> GtkBackend::front_window() const {
  GtkWindow* active = gtk_application_get_active_window(app_.get());
  for (const auto& weak : windows_)
    if (auto w = weak.lock(); w && w->gtk_window() == active) return w;
  return nullptr;
}

void GtkBackend::perform(const MenuItem& item) {
  std::shared_ptr<GtkNativeWindow> front = front_window();
  switch (item.role) {
    case MenuRole::about:
      show_about_dialog(front ? front->gtk_window() : nullptr, host_->context().package,
                        item.about.value_or(AboutInfo{}));
      return;
    case MenuRole::quit: quit_when_pages_agree(); return;
    case MenuRole::hide:  // Linux has no hidden application: out of sight is minimised
    case MenuRole::minimize:
      if (front) (void)front->minimize();
      return;
    case MenuRole::close_window:
      if (front) (void)front->request_close();
      return;
    default:
      if (front) front->run_editing_command(editing_command(item.role));
      return;
  }
}

void GtkBackend::quit_when_pages_agree() {
  // A second Quit while the pages are asked joins the question already open.
  std::vector<std::weak_ptr<GtkNativeWindow>> windows = windows_;
  ask_pages_to_leave(std::move(windows));
}

void GtkBackend::ask_pages_to_leave(std::vector<std::weak_ptr<GtkNativeWindow>> windows) {
  while (!windows.empty() && windows.front().expired()) windows.erase(windows.begin());
  if (windows.empty()) return quit(0);
  std::shared_ptr<GtkNativeWindow> first = windows.front().lock();
  windows.erase(windows.begin());
  // One page at a time, so that the user answers one question at a time; the backend
  // outlives its windows, whose questions go unanswered when they are destroyed.
  first->ask_to_leave([this, rest = std::move(windows)](bool leave) mutable {
    if (leave) ask_pages_to_leave(std::move(rest));
  });
}

void GtkBackend::shut_down() {
  instance_listener_.reset();
  appearance_.reset();
  clipboard_.reset();
  end_downloads_in_progress();
  for (const auto& weak : windows_) {
    if (auto w = weak.lock()) {
      w->go_quiet();
      w->destroy();
    }
  }
  windows_.clear();
}

Launch GtkBackend::launch() const {
  return detail::this_process_launch();
}

InstanceClaim GtkBackend::claim_instance(const std::string& identifier, HandOverSink sink) {
  std::optional<std::string> folder = detail::instance_folder(identifier);
  if (!folder) return InstanceClaim::alone;
  Launch own = launch();
  detail::HandOver message{std::move(own.args), std::move(own.cwd), own_activation_token_};
  auto deliver = [this, sink = std::move(sink)](detail::HandOver later) {
    // The token is in place on the main thread before the work the hand-over queues there,
    // and gone after it.
    const bool token = !later.activation_token.empty();
    if (token) (void)host_->post([this, t = std::move(later.activation_token)] { activation_token_ = t; });
    sink(Launch{std::move(later.args), std::move(later.cwd)});
    if (token) (void)host_->post([this] { activation_token_.clear(); });
  };
  detail::ClaimOutcome outcome = detail::claim_running_copy(*folder, message, std::move(deliver));
  // Running alone is the safe answer, but not a silent one: later copies will not reach this one.
  if (!outcome.failure.empty()) g_warning("running alone, as the claim failed: %s", outcome.failure.c_str());
  instance_listener_ = std::move(outcome.listener);
  return outcome.claim;
}

}  // namespace gtk
}  // namespace webshell
