#include "end_signals.hpp"

#include <glib-unix.h>
#include <signal.h>

namespace webshell::gtk {

EndSignals::EndSignals(std::function<void()> end) : end_(std::move(end)) {
  constexpr std::array<int, 3> ENDING{SIGTERM, SIGINT, SIGHUP};
  for (std::size_t i = 0; i < ENDING.size(); ++i) sources_[i] = g_unix_signal_add(ENDING[i], on_signal, this);
}

EndSignals::~EndSignals() {
  // GLib gives a signal its default action back when its last source goes.
  for (guint source : sources_) g_source_remove(source);
}

gboolean EndSignals::on_signal(gpointer self) {
  static_cast<EndSignals*>(self)->end_();
  return G_SOURCE_CONTINUE;
}

}  // namespace webshell::gtk
