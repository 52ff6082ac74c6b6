#include "services/image_file_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace webshell::detail
