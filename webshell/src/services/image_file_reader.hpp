#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "webshell/base/result.hpp"

namespace webshell::detail {

// The largest image file a page may name: far above any icon, far below what would strain
// memory.
inline constexpr std::size_t MAX_IMAGE_FILE_BYTES = 16 * 1024 * 1024;

// The bytes of the regular file at `path`, when it holds at most `limit` of them. Anything
// else (a pipe, a device, a folder, a missing or larger file) is an error that says which;
// opening never waits for a writer.
Result<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::size_t limit);

}  // namespace webshell::detail
