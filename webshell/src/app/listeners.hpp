#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webshell/app/app_handle.hpp"

namespace webshell::detail {

// Native event listeners by event name; safe from any thread.
class Listeners {
 public:
  ListenerId add(std::string event, EventListener listener);
  void remove(ListenerId id);
  void clear();

  // Copies of the listeners of `event`, in the order they were added, so that they are
  // called without the lock held (a listener may add or remove listeners).
  std::vector<EventListener> of(std::string_view event) const;

 private:
  mutable std::mutex mutex_;
  ListenerId next_id_ = 1;
  std::map<ListenerId, std::pair<std::string, EventListener>> listeners_;
};

}  // namespace webshell::detail
