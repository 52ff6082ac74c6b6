#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace webshell::detail {

// Runs the image service's heavy work (reading files, decoding pictures, writing out their
// pixels) one job after another on a thread of its own, so that neither a slow file nor a
// large picture holds up the main thread. The worker owns the thread and ends it when it goes.
class ImageWorker {
 public:
  using Job = std::function<void()>;

  ImageWorker();
  // Waits for the job that runs, if any; jobs still waiting are dropped unrun.
  ~ImageWorker();
  ImageWorker(const ImageWorker&) = delete;
  ImageWorker& operator=(const ImageWorker&) = delete;

  // Queues `job`; false, with nothing queued, while MAX_WAITING_IMAGE_JOBS jobs wait already.
  bool post(Job job);

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;  // last: starts once the state is in place
};

}  // namespace webshell::detail
