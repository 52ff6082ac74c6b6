#pragma once

// SIGTERM (what a desktop session sends its programs at logout), SIGINT and SIGHUP (a
// terminal's Ctrl+C and hang-up) end the run the way Quit does: the engine writes what the
// pages stored, and the exit status is 0. GLib turns each signal into a source on the main
// loop, so the reaction runs there and never inside a signal handler; a loop of a dialog's own
// runs those sources too. The first signal gives every one of them its default action back,
// so a second one ends the process at once, whatever it is doing.
#include <glib.h>

#include <array>
#include <functional>

namespace webshell::gtk {

class EndSignals {
 public:
  // `end` runs on the main loop's thread for the first of the signals that arrives.
  explicit EndSignals(std::function<void()> end);
  // The signals' default actions are back.
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  static gboolean on_signal(gpointer self);
  void release();

  std::function<void()> end_;
  std::array<guint, 3> sources_{};
};

}  // namespace webshell::gtk
