#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace webshell::detail {

// Work handed to the main thread by other threads, run there in the order it was posted.
// The wake callback asks the run loop to call drain(); it is called only when the queue
// turns non-empty, under the queue's lock, and never after close() has returned.
class MainQueue {
 public:
  explicit MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

  bool post(std::function<void()> work);  // false once closed
  void drain();                           // main thread: runs what was queued so far
  void close();                           // drops what is queued; later posts fail

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool closed_ = false;
  std::function<void()> wake_;
};

}  // namespace webshell::detail
