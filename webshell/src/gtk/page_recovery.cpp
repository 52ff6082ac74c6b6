#include "page_recovery.hpp"

namespace webshell::gtk {
namespace {

// Three crashes within a minute are a page that crashes as it loads, or soon after.
constexpr std::size_t CRASH_LIMIT = 3;
constexpr auto CRASH_PERIOD = std::chrono::minutes(1);
// The engine reports a hang after a few seconds without an answer; a page busy a little
// longer than that (a large layout, a slow script) is left alone a few seconds more.
constexpr unsigned HANG_GRACE_SECONDS = 5;
// After "Wait", the user is asked again only if the page is still hung this much later.
constexpr unsigned WAIT_AGAIN_SECONDS = 15;

enum Response { RELOAD = 1, QUIT, WAIT };

// What the dialog asks, and its two answers; the second is the default, what a stray Enter does.
struct Wording {
  const char* title;
  GtkMessageType kind;
  const char* text;
  const char* first_label;
  Response first;
  const char* second_label;
  Response second;
};

constexpr Wording STOPPED{
    .title = "The page stopped",
    .kind = GTK_MESSAGE_ERROR,
    .text =
        "The page in this window stopped working three times within a minute, so it was not "
        "reloaded again by itself.",
    .first_label = "_Quit",
    .first = QUIT,
    .second_label = "_Reload",
    .second = RELOAD,
};
// Waiting loses nothing.
constexpr Wording NOT_RESPONDING{
    .title = "The page is not responding",
    .kind = GTK_MESSAGE_WARNING,
    .text =
        "The page in this window has stopped responding. You can wait for it, or reload it and "
        "lose what it has not saved.",
    .first_label = "_Reload",
    .first = RELOAD,
    .second_label = "_Wait",
    .second = WAIT,
};

}  // namespace

PageRecovery::PageRecovery(GtkWindow* window, WebKitWebView* view, std::string start_url)
    : window_(window),
      view_(ref_of(view)),
      start_url_(std::move(start_url)),
      crashes_(CRASH_LIMIT, CRASH_PERIOD) {
  g_signal_connect(view_.get(), "web-process-terminated", G_CALLBACK(on_terminated), this);
  g_signal_connect(view_.get(), "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed), this);
}

PageRecovery::~PageRecovery() {
  stop_hang_timer();
  close_dialog();
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void PageRecovery::on_terminated(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason reason,
                                 gpointer data) {
  auto* self = static_cast<PageRecovery*>(data);
  // Ended on purpose, to reload a hung page: that reload follows by itself.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  self->stop_hang_timer();
  self->close_dialog();
  if (self->crashes_.reload_after_crash(detail::CrashReloadPolicy::Clock::now()))
    self->reload();
  else
    self->ask(Question::stopped);
}

void PageRecovery::on_responsive_changed(GObject* /*view*/, GParamSpec* /*pspec*/, gpointer data) {
  auto* self = static_cast<PageRecovery*>(data);
  if (webkit_web_view_get_is_web_process_responsive(self->view_.get())) {
    self->stop_hang_timer();
    if (self->asking_ == Question::not_responding) self->close_dialog();
  } else if (self->asking_ == Question::none) {
    self->wait_for_hung_page(HANG_GRACE_SECONDS);
  }
}

void PageRecovery::wait_for_hung_page(unsigned seconds) {
  stop_hang_timer();
  hang_timer_ = g_timeout_add_seconds(
      seconds,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<PageRecovery*>(data);
        self->hang_timer_ = 0;
        if (!webkit_web_view_get_is_web_process_responsive(self->view_.get()) &&
            self->asking_ == Question::none)
          self->ask(Question::not_responding);
        return G_SOURCE_REMOVE;
      },
      this);
}

void PageRecovery::stop_hang_timer() {
  if (hang_timer_ != 0) g_source_remove(hang_timer_);
  hang_timer_ = 0;
}

void PageRecovery::reload() {
  const char* uri = webkit_web_view_get_uri(view_.get());
  // A fresh GET of the address, never a repeated form submission.
  webkit_web_view_load_uri(view_.get(), uri != nullptr && uri[0] != '\0' ? uri : start_url_.c_str());
}

void PageRecovery::reload_hung_page() {
  // A hung process never gets to a new load: it has to go first.
  webkit_web_view_terminate_web_process(view_.get());
  reload();
}

// GTK 4.8 has no newer dialog object; the message dialog is still the toolkit's own.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void PageRecovery::ask(Question question) {
  close_dialog();
  const bool stopped = question == Question::stopped;
  const Wording& words = stopped ? STOPPED : NOT_RESPONDING;
  GtkWidget* dialog = gtk_message_dialog_new(
      window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), words.kind,
      GTK_BUTTONS_NONE, "%s", words.title);
  gtk_window_set_title(GTK_WINDOW(dialog), words.title);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", words.text);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), words.first_label, words.first, words.second_label, words.second,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), words.second);
  // Closed without a choice, it would leave the dead page on the screen.
  if (stopped) gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), this);
  g_signal_connect(dialog, "close-request", G_CALLBACK(on_dialog_close), this);
  dialog_ = dialog;
  g_object_add_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer*>(&dialog_));
  asking_ = question;
  gtk_window_present(GTK_WINDOW(dialog));
}
G_GNUC_END_IGNORE_DEPRECATIONS

void PageRecovery::close_dialog() {
  asking_ = Question::none;
  if (dialog_ == nullptr) return;
  GtkWidget* dialog = dialog_;
  g_object_remove_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer*>(&dialog_));
  dialog_ = nullptr;
  g_signal_handlers_disconnect_by_data(dialog, this);
  gtk_window_destroy(GTK_WINDOW(dialog));
}

gboolean PageRecovery::on_dialog_close(GtkWindow* dialog, gpointer data) {
  auto* self = static_cast<PageRecovery*>(data);
  // The question about a stopped page stays until a choice is made (Escape included);
  // closing the one about a hung page is waiting.
  if (self->asking_ == Question::not_responding) gtk_dialog_response(GTK_DIALOG(dialog), WAIT);
  return TRUE;
}

void PageRecovery::on_response(GtkDialog* /*dialog*/, int response, gpointer data) {
  auto* self = static_cast<PageRecovery*>(data);
  const Question question = self->asking_;
  self->close_dialog();
  if (response == RELOAD && question == Question::stopped) {
    self->crashes_.forget();
    self->reload();
  } else if (response == RELOAD) {
    self->reload_hung_page();
  } else if (response == QUIT) {
    g_application_quit(G_APPLICATION(gtk_window_get_application(self->window_)));
  } else if (question == Question::not_responding) {
    self->wait_for_hung_page(WAIT_AGAIN_SECONDS);
  }
}

}  // namespace webshell::gtk
