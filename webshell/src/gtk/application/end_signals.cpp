#include "gtk/application/end_signals.hpp"

#include <glib-unix.h>
#include <signal.h>

#include <utility>

namespace webshell::gtk {

EndSignals::EndSignals(std::function<void()> end) : end_(std::move(end)) {
  constexpr std::array<int, 3> ENDING{SIGTERM, SIGINT, SIGHUP};
  for (std::size_t i = 0; i < ENDING.size(); ++i) sources_[i] = g_unix_signal_add(ENDING[i], on_signal, this);
}

EndSignals::~EndSignals() {
  release();
}

void EndSignals::release() {
  // GLib gives a signal its default action back when its last source goes.
  for (guint& source : sources_)
    if (source != 0) g_source_remove(std::exchange(source, 0));
}

gboolean EndSignals::on_signal(gpointer data) {
  auto* self = static_cast<EndSignals*>(data);
  // Taken off first: whatever ending takes, the next signal is the kernel's to act on.
  self->release();
  self->end_();
  return G_SOURCE_REMOVE;
}

}  // namespace webshell::gtk
