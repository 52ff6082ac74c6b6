#include "gtk/window/page_recovery.hpp"

namespace webshell::gtk {
namespace {

// The engine reports a hang after a few seconds without an answer; a page busy a little
// longer than that (a large layout, a slow script) is left alone a few seconds more.
constexpr unsigned HANG_GRACE_SECONDS = 5;
// After "Wait", the user is asked again only if the page is still hung this much later.
constexpr unsigned WAIT_AGAIN_SECONDS = 15;

enum Response { RELOAD = 1, QUIT, WAIT };

constexpr QuestionWording STOPPED{
    .title = "The page stopped",
    .kind = GTK_MESSAGE_ERROR,
    .text = nullptr,  // made from the crash rule when asked
    .first_label = "_Quit",
    .first = QUIT,
    .second_label = "_Reload",
    .second = RELOAD,
    // Closed without a choice, it would leave the dead page on the screen.
    .closable = false,
};
// Waiting loses nothing.
constexpr QuestionWording NOT_RESPONDING{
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
    : window_(window), view_(ref_of(view)), start_url_(std::move(start_url)) {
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

void PageRecovery::ask(Question question) {
  QuestionWording words = NOT_RESPONDING;
  std::string stopped_text;
  if (question == Question::stopped) {
    stopped_text = "The page in this window stopped working " + crashes_.in_words() +
                   ", so it was not reloaded again by itself.";
    words = STOPPED;
    words.text = stopped_text.c_str();
  }
  dialog_.ask(window_, words, G_CALLBACK(on_response), G_CALLBACK(on_dialog_close), this);
  asking_ = question;
}

void PageRecovery::close_dialog() {
  asking_ = Question::none;
  dialog_.close();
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
