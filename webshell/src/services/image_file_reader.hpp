#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "webshell/base/result.hpp"

namespace webshell::detail {

// The bytes of the regular file at `path`, when it holds at most `limit` of them (a page's
// image files MAX_IMAGE_FILE_BYTES of webshell/base/page_bounds.hpp). Anything
// else (a pipe, a device, a folder, a missing or larger file) is an error that says which;
// opening never waits for a writer.
Result<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::size_t limit);

}  // namespace webshell::detail
