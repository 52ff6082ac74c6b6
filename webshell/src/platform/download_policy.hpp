#pragma once

#include <string>
#include <string_view>

#include "webshell/base/result.hpp"

// What the shell takes from a page as a download, and where it puts it.
namespace webshell::detail::download {

// The name a suggested file name is saved under: its last path component, with control
// characters made "_", leading dots and spaces made "_" (no hidden files), cut to at most
// 200 bytes on a character boundary; "download" when nothing is left.
std::string safe_file_name(std::string_view suggested);

// A new folder of the shell's own inside `folder`, open to the user alone, where the engine
// writes a download and its working files: whatever names lie in `folder`, the engine touches
// none of them. Being inside `folder`, it is on the same file system, so the finished file
// moves out at once. The folder's path, or why none could be made.
Result<std::string> make_staging_folder(const std::string& folder);

// Moves the finished `file` into `folder` as `name` (already safe), never replacing anything:
// "report.txt", else "report (1).txt", "report (2).txt" ... up to 999. Each try is a move that
// fails when the name is taken, so a file another program makes at the same moment is never
// overwritten either. The path the file now has, or why it could not be moved.
Result<std::string> move_into_place(const std::string& file, const std::string& folder, const std::string& name);

// Removes a staging folder and what the engine left in it.
void remove_staging_folder(const std::string& staging);

}  // namespace webshell::detail::download
