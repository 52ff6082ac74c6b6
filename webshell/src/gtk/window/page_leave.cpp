#include "gtk/window/page_leave.hpp"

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
  question_.close();
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void PageLeave::ask(Answer answer) {
  waiting_.push_back(std::move(answer));
  if (waiting_.size() > 1) {
    question_.present();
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

gboolean PageLeave::on_script_dialog(WebKitWebView* /*view*/, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<PageLeave*>(data);
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    return FALSE;
  if (self->page_dialog_) {  // one question at a time; the page stays
    webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    return TRUE;
  }
  // The user takes the time they need; the bound is for pages that do not answer.
  self->stop_timer();
  self->page_dialog_.reset(webkit_script_dialog_ref(dialog));
  // Quitting, or the page going away in the window (a link, a reload). Staying is what a
  // stray Enter does, and what closing the dialog means: nothing is lost.
  const bool quitting = !self->waiting_.empty();
  const std::string title = quitting ? "Quit " + self->product_name_ + "?" : "Leave this page?";
  self->question_.ask(self->window_,
                      {.title = title.c_str(),
                       .kind = GTK_MESSAGE_QUESTION,
                       .text = "Changes you made may not be saved.",
                       .first_label = quitting ? "_Quit" : "_Leave",
                       .first = LEAVE,
                       .second_label = quitting ? "_Cancel" : "_Stay",
                       .second = STAY},
                      G_CALLBACK(on_response), nullptr, self);
  return TRUE;
}

void PageLeave::on_response(GtkDialog* /*dialog*/, int response, gpointer data) {
  auto* self = static_cast<PageLeave*>(data);
  const bool leave = response == LEAVE;
  self->question_.close();
  if (self->page_dialog_) {
    // The page learns the answer; it stays exactly as it was when it is kept.
    webkit_script_dialog_confirm_set_confirmed(self->page_dialog_.get(), leave ? TRUE : FALSE);
    webkit_script_dialog_close(self->page_dialog_.get());
    self->page_dialog_.reset();
  }
  if (!self->waiting_.empty()) self->settle(leave);
}

void PageLeave::settle(bool leave) {
  stop_timer();
  std::vector<Answer> answers = std::move(waiting_);
  waiting_.clear();
  for (Answer& answer : answers) answer(leave);
}

void PageLeave::stop_timer() {
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
}

}  // namespace webshell::gtk
