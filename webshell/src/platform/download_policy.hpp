#pragma once

#include <string>
#include <string_view>

#include "webshell/base/result.hpp"

// What the shell takes from a page as a download, and where it puts it (the folder it is
// written to first is in download_staging.hpp).
namespace webshell::detail::download {

// The name a suggested file name is saved under: its last path component, with control
// characters made "_", leading dots and spaces made "_" (no hidden files), cut to at most
// 200 bytes on a character boundary, the stem shortened so that an extension of up to 16
// bytes stays; "download" when nothing is left.
std::string safe_file_name(std::string_view suggested);

// Moves the finished `file` into `folder` as `name` (already safe), never replacing anything:
// "report.txt", else "report (1).txt", "report (2).txt" ... up to 999. Each try is a move that
// fails when the name is taken, so a file another program makes at the same moment is never
// overwritten either. The path the file now has, or why it could not be moved.
Result<std::string> move_into_place(const std::string& file, const std::string& folder,
                                    const std::string& name);

}  // namespace webshell::detail::download
