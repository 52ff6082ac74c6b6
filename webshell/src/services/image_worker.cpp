#include "services/image_worker.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "webshell/base/page_bounds.hpp"

namespace webshell::detail {

struct ImageWorker::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> waiting;
  bool stopping = false;

  void serve() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopping || !waiting.empty(); });
        if (stopping) return;
        job = std::move(waiting.front());
        waiting.pop_front();
      }
      job();
    }
  }
};

ImageWorker::ImageWorker()
    : state_(std::make_shared<State>()), thread_([state = state_] { state->serve(); }) {}

// Every job is bounded: a regular file of bounded size, a picture of bounded pixels. Dropped
// jobs take their calls' replies with them, which answers those calls as unanswered.
ImageWorker::~ImageWorker() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    dropped.swap(state_->waiting);
  }
  state_->changed.notify_all();
  // The last owner may let go inside a job, on the thread itself; it shares the state.
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else
    thread_.join();
}

bool ImageWorker::post(Job job) {
  std::lock_guard lock(state_->mutex);
  if (state_->waiting.size() >= MAX_WAITING_IMAGE_JOBS) return false;
  state_->waiting.push_back(std::move(job));
  state_->changed.notify_all();
  return true;
}

}  // namespace webshell::detail
