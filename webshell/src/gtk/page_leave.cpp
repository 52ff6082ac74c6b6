#include "page_leave.hpp"

namespace webshell::gtk {
namespace {

// Long enough for any page's beforeunload handler; short enough that a hung page does not
// keep the user from quitting.
constexpr guint ANSWER_BOUND_MS = 2000;

enum Response { STAY = 1, LEAVE };

}  // namespace

PageLeave::PageLeave(GtkWindow* window, WebKitWebView* view, std::string product_name)
    : window_(window), view_(ref_of(view)), product_name_(std::move(product_name)) {
  g_signal_connect(view_.get(), "close", G_CALLBACK(on_close), this);
  g_signal_connect(view_.get(), "script-dialog", G_CALLBACK(on_script_dialog), this);
}

PageLeave::~PageLeave() {
  stop_timer();
  close_dialog();
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void PageLeave::ask(Answer answer) {
  waiting_.push_back(std::move(answer));
  if (waiting_.size() > 1) {
    if (dialog_ != nullptr) gtk_window_present(GTK_WINDOW(dialog_));
    return;
  }
  // The engine runs the page's beforeunload and answers with "close" when the page may go,
  // or asks its question through "script-dialog" first.
  webkit_web_view_try_close(view_.get());
  timer_ = g_timeout_add(
      ANSWER_BOUND_MS,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<PageLeave*>(data);
        self->timer_ = 0;
        self->settle(true);
        return G_SOURCE_REMOVE;
      },
      this);
}

void PageLeave::on_close(WebKitWebView* /*view*/, gpointer data) {
  static_cast<PageLeave*>(data)->settle(true);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // GTK 4.8 has no newer dialog object
gboolean PageLeave::on_script_dialog(WebKitWebView* /*view*/, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<PageLeave*>(data);
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ||
      self->waiting_.empty() || self->page_dialog_)
    return FALSE;
  // The user takes the time they need; the bound is for pages that do not answer.
  self->stop_timer();
  self->page_dialog_.reset(webkit_script_dialog_ref(dialog));
  const std::string title = "Quit " + self->product_name_ + "?";
  GtkWidget* question = gtk_message_dialog_new(
      self->window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", title.c_str());
  gtk_window_set_title(GTK_WINDOW(question), title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question), "Changes you made may not be saved.");
  gtk_dialog_add_buttons(GTK_DIALOG(question), "_Cancel", STAY, "_Quit", LEAVE, nullptr);
  // What a stray Enter does, and what closing the dialog means: nothing is lost.
  gtk_dialog_set_default_response(GTK_DIALOG(question), STAY);
  g_signal_connect(question, "response", G_CALLBACK(on_response), self);
  self->dialog_ = question;
  g_object_add_weak_pointer(G_OBJECT(self->dialog_), reinterpret_cast<gpointer*>(&self->dialog_));
  gtk_window_present(GTK_WINDOW(question));
  return TRUE;
}
G_GNUC_END_IGNORE_DEPRECATIONS

void PageLeave::on_response(GtkDialog* /*dialog*/, int response, gpointer data) {
  auto* self = static_cast<PageLeave*>(data);
  const bool leave = response == LEAVE;
  self->close_dialog();
  if (self->page_dialog_) {
    // The page learns the answer; it stays exactly as it was when it is kept.
    webkit_script_dialog_confirm_set_confirmed(self->page_dialog_.get(), leave ? TRUE : FALSE);
    webkit_script_dialog_close(self->page_dialog_.get());
    self->page_dialog_.reset();
  }
  self->settle(leave);
}

void PageLeave::settle(bool leave) {
  stop_timer();
  std::vector<Answer> answers = std::move(waiting_);
  waiting_.clear();
  for (Answer& answer : answers) answer(leave);
}

void PageLeave::close_dialog() {
  if (dialog_ == nullptr) return;
  GtkWidget* dialog = dialog_;
  g_object_remove_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer*>(&dialog_));
  dialog_ = nullptr;
  g_signal_handlers_disconnect_by_data(dialog, this);
  gtk_window_destroy(GTK_WINDOW(dialog));
}

void PageLeave::stop_timer() {
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
}

}  // namespace webshell::gtk
