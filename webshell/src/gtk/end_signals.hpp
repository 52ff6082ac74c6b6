#pragma once

// SIGTERM (what a desktop session sends its programs at logout), SIGINT and SIGHUP (a
// terminal's Ctrl+C and hang-up) end the run the way Quit does: the engine writes what the
// pages stored, and the exit status is 0. GLib turns each signal into a source on the main
// loop, so the reaction runs there and never inside a signal handler.
#include <glib.h>

#include <array>
#include <functional>

namespace webshell::gtk {

class EndSignals {
 public:
  // `end` runs on the main loop's thread for each of the signals that arrives.
  explicit EndSignals(std::function<void()> end);
  // The signals' default actions are back: a second Ctrl+C while the shell ends ends it at
  // once, as a terminal user expects.
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  static gboolean on_signal(gpointer self);

  std::function<void()> end_;
  std::array<guint, 3> sources_{};
};

}  // namespace webshell::gtk
