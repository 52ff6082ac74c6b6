/*
 * Path helpers that work on text alone, plus a lookup from folder names to the folders of the
 * desktop. Normalize does the central work: it splits its input into segments, drops or cancels
 * them and builds a new string, and join and resolve only assemble text for it. The helpers that
 * take a path apart cut views out of the argument and copy just the final piece. No state is
 * shared, so calls can come in any order.
 */
#include "services/path_logic.hpp"

#include <stdexcept>

namespace webshell::detail::path {
namespace {

// The views point into the caller's text, which must outlive them. Empty pieces are skipped, so
// "/a//b/" gives "a" and "b", and the caller has to remember leading and trailing slashes itself.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The last segment without trailing slashes; "/" stays "" here.
std::string_view last_segment(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return {};
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  const bool trailing = path.back() == '/';
  std::vector<std::string_view> kept;
  for (std::string_view s : segments(path)) {
    if (s == ".") continue;
    if (s == "..") {
      // A kept ".." stands for a folder above the start and cannot be cancelled, so "../.." keeps
      // both. "a/../../b" becomes "../b", while "/a/../../b" becomes "/b".
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else if (!absolute)
        kept.push_back(s);  // above the start of a relative path; nothing above the root
      continue;
    }
    kept.push_back(s);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  // Only a relative path can end up empty here, as "a/.." does. A trailing slash is dropped in
  // that case: "a/../" is also ".".
  if (out.empty()) return ".";
  // The root already ends in its slash, and another would make it "//".
  if (trailing && out != "/") out += '/';
  return out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    // A later part with a leading slash does not start over as it does in resolve: "a" and "/b"
    // give "a//b", then "a/b".
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string resolved;
  // Walking from the right lets the last absolute part win: "/a", "/c", "d" builds "d", then
  // "/c/d", and stops before "/a" is read.
  for (auto it = parts.rbegin(); it != parts.rend() && !is_absolute(resolved); ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
  }
  // The result is absolute only if cwd is. With no non-empty parts it is cwd itself, normalised.
  if (!is_absolute(resolved)) resolved = std::string(cwd) + (resolved.empty() ? "" : "/" + resolved);
  std::string out = normalize(resolved);
  // Normalize keeps a trailing slash, which a resolved path does not carry; the size check spares
  // the root.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // Trailing slashes are gone by now, so "a/b/" is cut before "b" and gives "a".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::string_view dir = path.substr(0, slash);
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  // Nothing is left before the slash when it was the leading one, so the parent of "/a" is "/".
  return dir.empty() ? "/" : std::string(dir);
}

std::string basename(std::string_view path, std::string_view ext) {
  std::string_view base = last_segment(path);
  // The strict size comparison keeps a name that is nothing but the extension: ".txt" with ext
  // ".txt" stays ".txt".
  if (!ext.empty() && base.size() > ext.size() && base.ends_with(ext)) base.remove_suffix(ext.size());
  return std::string(base);
}

std::string extname(std::string_view path) {
  std::string_view base = last_segment(path);
  const std::size_t dot = base.rfind('.');
  // A dot in front marks a hidden file, not an extension: ".profile" gives "", "a.tar.gz" gives
  // ".gz".
  if (dot == std::string_view::npos || dot == 0) return "";
  return std::string(base.substr(dot));
}

bool is_absolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

// The strings are built with append, not as "literal" + std::string(...): at -O3, GCC 12
// reads that form as an overlapping copy and warns (-Wrestrict, a false positive).
std::string directory(std::string_view name, const platform::BaseDirectories& base,
                      std::string_view identifier) {
  // For folders a desktop may lack: the error carries the name the page asked for, and a present
  // folder is returned as a copy.
  auto present = [&](const std::optional<std::string>& dir) {
    if (!dir) throw std::runtime_error(std::string("this desktop has no ").append(name).append(" directory"));
    return *dir;
  };
  // Starts with its own slash, so it can be appended directly to a base folder.
  const std::string app = std::string("/").append(identifier);
  if (name == "home") return base.home;
  if (name == "config") return base.config;
  if (name == "data" || name == "localData") return base.data;
  if (name == "cache") return base.cache;
  if (name == "temp") return base.temp;
  if (name == "font") return base.data + "/fonts";
  if (name == "runtime") return present(base.runtime);
  if (name == "executable") return present(base.executable);
  if (name == "audio") return present(base.audio);
  if (name == "desktop") return present(base.desktop);
  if (name == "document") return present(base.document);
  if (name == "download") return present(base.download);
  if (name == "picture") return present(base.picture);
  if (name == "public") return present(base.public_share);
  if (name == "template") return present(base.template_dir);
  if (name == "video") return present(base.video);
  if (name == "appConfig") return base.config + app;
  if (name == "appData" || name == "appLocalData") return base.data + app;
  if (name == "appCache") return base.cache + app;
  if (name == "appLog") return base.data + app + "/logs";
  if (name == "resource")
    throw std::runtime_error("the application has no resource directory: its resources are built into it");
  throw std::invalid_argument(std::string("unknown directory \"").append(name).append("\""));
}

}  // namespace webshell::detail::path
