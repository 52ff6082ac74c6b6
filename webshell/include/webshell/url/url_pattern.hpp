#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/url/url.hpp"

namespace webshell {

// A text that is not a valid URL pattern.
class UrlPatternError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A valid URL pattern that uses more than this shell supports: only literal text and
// the "*" wildcard are; named groups, regular expressions, "{...}" groups and the
// "?", "+" and "*" modifiers are not.
class UnsupportedUrlPattern : public UrlPatternError {
 public:
  using UrlPatternError::UrlPatternError;
};

enum class UrlPart : std::uint8_t { protocol, username, password, hostname, port, pathname, search, hash };
inline constexpr std::array<UrlPart, 8> URL_PARTS{UrlPart::protocol, UrlPart::username, UrlPart::password,
                                                  UrlPart::hostname, UrlPart::port,     UrlPart::pathname,
                                                  UrlPart::search,   UrlPart::hash};
std::string_view to_string(UrlPart part);

// A pattern, or an address, given part by part; parts left out take a default.
struct UrlPatternInit {
  std::array<std::optional<std::string>, 8> parts;  // by UrlPart
  std::optional<std::string> base_url;

  std::optional<std::string>& operator[](UrlPart p) { return parts[static_cast<std::size_t>(p)]; }
  const std::optional<std::string>& operator[](UrlPart p) const { return parts[static_cast<std::size_t>(p)]; }
};

// For each component of a matched address: the component as matched, and what each "*" took.
struct UrlPartMatch {
  std::string input;
  std::vector<std::string> groups;
};
using UrlPatternMatch = std::array<UrlPartMatch, 8>;  // by UrlPart

// A URL pattern by the WHATWG URL Pattern Standard, limited to literal text and "*" in
// each part, with the Standard's canonicalisation of both the pattern and the address.
// Compiled once; copies share the compiled form and may be used from any thread.
class UrlPattern {
 public:
  // A pattern written as a URL, such as "https://example.com/docs/*"; a relative one
  // needs `base_url`. Throws UrlPatternError (or UnsupportedUrlPattern).
  static UrlPattern compile(std::string_view pattern,
                            std::optional<std::string_view> base_url = std::nullopt);
  static UrlPattern compile(const UrlPatternInit& init);

  // The form the permission grants use: an origin such as "https://app.example" or
  // "http://localhost:3000". Scheme, host and port must match exactly after
  // canonicalisation (a default port is the same as none); an empty or "/" path and an
  // empty or missing query and fragment match anything.
  static UrlPattern origin(std::string_view origin);

  bool test(const Url& url) const;
  std::optional<UrlPatternMatch> exec(const Url& url) const;
  // Nothing when the address (or its base) does not parse.
  std::optional<UrlPatternMatch> exec(std::string_view input,
                                      std::optional<std::string_view> base_url = std::nullopt) const;
  // Nothing when the components cannot be canonicalised.
  std::optional<UrlPatternMatch> exec(const UrlPatternInit& input) const;

  // The canonical pattern text of one part ("*" for a part that matches anything).
  const std::string& part(UrlPart p) const;
  // The text the pattern was compiled from, for messages.
  const std::string& source() const;

  struct Compiled;

 private:
  explicit UrlPattern(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace webshell
