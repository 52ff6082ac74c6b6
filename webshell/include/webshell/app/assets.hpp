#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace webshell {

// A file served at the shell's local origin.
struct Asset {
  std::string media_type;
  std::string bytes;
};

// The files packaged into the program, stored Brotli-compressed under keys such as
// "/index.html", and served decompressed.
class Assets {
 public:
  // Adds a file; `brotli` must stay valid for the life of the table (it is normally a
  // constant embedded at build time).
  void add(std::string key, std::span<const std::uint8_t> brotli);

  // Finds the file for a request path: one trailing "/" dropped, percent-decoded, then
  // the keys "/name", "/name.html", "/name/index.html" and "/index.html", first found
  // wins (an empty name means "index.html"). Nothing only when none of them exists.
  // Throws std::runtime_error when a stored stream does not decompress.
  std::optional<Asset> lookup(std::string_view request_path) const;

  std::vector<std::string> keys() const;
  std::span<const std::uint8_t> stored(std::string_view key) const;  // empty when absent

 private:
  std::map<std::string, std::span<const std::uint8_t>, std::less<>> files_;
};

}  // namespace webshell
