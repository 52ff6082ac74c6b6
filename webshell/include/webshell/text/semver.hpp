#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace webshell {

// A semantic version (major.minor.patch, optional pre-release and build parts).
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // empty when absent
  std::string build;        // empty when absent

  // Throws std::invalid_argument with a message naming the fault when `text` is not a
  // semantic version.
  static SemVer parse(std::string_view text);

  std::string to_string() const;
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

}  // namespace webshell
