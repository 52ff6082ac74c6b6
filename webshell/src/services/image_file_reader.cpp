#include "services/image_file_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "webshell/backend/desktop.hpp"
#include "webshell/base/unique_fd.hpp"

namespace webshell::detail {
namespace {

Error cannot_read(const std::string& path, const std::string& why) {
  return Error{"cannot read the image file " + path + ": " + why};
}

}  // namespace

Result<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::size_t limit) {
  // Non-blocking, so that opening a pipe does not wait for a writer; the check after opening
  // is on what was opened, so nothing can be swapped in between.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return cannot_read(path, std::strerror(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return cannot_read(path, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return cannot_read(path, "it is not a regular file");
  const auto too_large = [&] {
    return cannot_read(path, "it is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB");
  };
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return too_large();

  // The file may grow while it is read: no more than `limit` bytes are taken either way.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > limit) return too_large();
      bytes.resize(std::min(bytes.size() * 2, limit + 1));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return cannot_read(path, std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > limit) return too_large();
  bytes.resize(got);
  return bytes;
}

struct ImageFileReader::State {
  explicit State(const platform::Desktop& d) : decoder(d) {}

  const platform::Desktop& decoder;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<std::string, Done>> waiting;
  bool stopping = false;

  void serve() {
    for (;;) {
      std::pair<std::string, Done> job;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopping || !waiting.empty(); });
        if (stopping) return;
        job = std::move(waiting.front());
        waiting.pop_front();
      }
      Result<std::vector<std::uint8_t>> bytes = read_regular_file(job.first, MAX_IMAGE_FILE_BYTES);
      job.second(bytes.ok() ? decoder.decode_image(bytes.value()) : Result<Image>(bytes.error()));
    }
  }
};

ImageFileReader::ImageFileReader(const platform::Desktop& decoder)
    : state_(std::make_shared<State>(decoder)), thread_([state = state_] { state->serve(); }) {}

// Waits for the file being read, if any: a regular file of bounded size. Files still waiting
// are dropped, and their calls answered as unanswered.
ImageFileReader::~ImageFileReader() {
  std::deque<std::pair<std::string, Done>> dropped;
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

bool ImageFileReader::read(std::string path, Done done) {
  std::lock_guard lock(state_->mutex);
  if (state_->waiting.size() >= MAX_WAITING) return false;
  state_->waiting.emplace_back(std::move(path), std::move(done));
  state_->changed.notify_all();
  return true;
}

}  // namespace webshell::detail
