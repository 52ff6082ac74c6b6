#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "webshell/app/image.hpp"
#include "webshell/backend/desktop.hpp"
#include "webshell/base/result.hpp"

namespace webshell::detail {

// The largest image file a page may name: far above any icon, far below what would strain
// memory.
inline constexpr std::size_t MAX_IMAGE_FILE_BYTES = 16 * 1024 * 1024;

// The bytes of the regular file at `path`, when it holds at most `limit` of them. Anything
// else (a pipe, a device, a folder, a missing or larger file) is an error that says which;
// opening never waits for a writer.
Result<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::size_t limit);

// Reads and decodes image files one after another on a thread of its own, so that a slow
// file never holds up the main thread. The reader owns the thread and ends it when it goes.
class ImageFileReader {
 public:
  using Done = std::function<void(Result<Image>)>;

  // Decodes with `decoder`, which outlives the reader.
  explicit ImageFileReader(const platform::Desktop& decoder);
  ~ImageFileReader();
  ImageFileReader(const ImageFileReader&) = delete;
  ImageFileReader& operator=(const ImageFileReader&) = delete;

  // Queues the file; `done` runs on the reader's thread with the image or the error. False,
  // with nothing queued, while MAX_WAITING files wait already.
  bool read(std::string path, Done done);

  static constexpr std::size_t MAX_WAITING = 8;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;  // last: starts once the state is in place
};

}  // namespace webshell::detail
