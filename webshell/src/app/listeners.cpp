/*
 * Keeps listeners in a map under ids that only grow, so walking the map gives the order of adding
 * and an old id never names a newer listener.
 */
#include "app/listeners.hpp"

namespace webshell::detail {

ListenerId Listeners::add(std::string event, EventListener listener) {
  std::lock_guard lock(mutex_);
  ListenerId id = next_id_++;
  listeners_.emplace(id, std::make_pair(std::move(event), std::move(listener)));
  return id;
}

void Listeners::remove(ListenerId id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void Listeners::clear() {
  // Declared before the lock, so it is destroyed after the lock is released: a listener whose
  // destruction calls back into this object does not deadlock.
  decltype(listeners_) dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(listeners_);
}

std::vector<EventListener> Listeners::of(std::string_view event) const {
  std::lock_guard lock(mutex_);
  std::vector<EventListener> out;
  for (const auto& [id, entry] : listeners_)
    if (entry.first == event) out.push_back(entry.second);
  return out;
}

}  // namespace webshell::detail
