#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/backend/desktop.hpp"

// Path text as POSIX systems read it, the way pages are used to from their own tooling:
// nothing here touches the file system.
namespace webshell::detail::path {

// Removes "." segments, resolves ".." against the segment before it, and collapses
// repeated slashes; keeps a leading and a trailing slash. "" becomes ".".
std::string normalize(std::string_view path);
// The non-empty parts joined with "/", normalised; "." when all are empty.
std::string join(const std::vector<std::string>& parts);
// An absolute path: the segments taken from the right until one is absolute, on top of `cwd`.
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string dirname(std::string_view path);
// The last segment; `ext` is cut from its end when it is a proper suffix of it.
std::string basename(std::string_view path, std::string_view ext = {});
// From the last "." of the last segment, unless that segment starts with its only dot.
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

// The folder a page names ("home", "config", "appData", ...) for the application
// `identifier`; std::invalid_argument for an unknown name, std::runtime_error for a known
// one this desktop has no folder for.
std::string directory(std::string_view name, const platform::BaseDirectories& base,
                      std::string_view identifier);

}  // namespace webshell::detail::path
