#pragma once

#include <gtk/gtk.h>

namespace webshell::gtk {

// What a question over a window asks, and its two answers (response ids of the caller's); the
// second is the default, what a stray Enter does.
struct QuestionWording {
  const char* title;
  GtkMessageType kind;
  const char* text;
  const char* first_label;
  int first;
  const char* second_label;
  int second;
  bool closable = true;  // whether the window frame offers to close it
};

// One modal question over a window, at most one at a time. The toolkit's "response" signal
// (and "close-request") reach the handlers given to ask() with their data; the dialog goes when
// it is closed here, or with its window.
class QuestionDialog {
 public:
  QuestionDialog() = default;
  ~QuestionDialog() { close(); }
  QuestionDialog(const QuestionDialog&) = delete;
  QuestionDialog& operator=(const QuestionDialog&) = delete;

  // Shows `words` over `window`, in place of a question shown before. `on_close_request` may be
  // null: closing the dialog is then the toolkit's "response" with GTK_RESPONSE_DELETE_EVENT.
  void ask(GtkWindow* window, const QuestionWording& words, GCallback on_response, GCallback on_close_request,
           gpointer data);
  void close();
  bool shown() const { return dialog_ != nullptr; }
  void present();

 private:
  GtkWidget* dialog_ = nullptr;  // cleared by GTK when the dialog goes with its window
  gpointer data_ = nullptr;
};

}  // namespace webshell::gtk
