#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace webshell {

// A glob over the whole of a text, case-sensitive: "*" matches any run of characters
// ("/" included) and "?" any one character; everything else matches itself.
class Glob {
 public:
  // For window and web view labels.
  static Glob label(std::string_view pattern);

  // For addresses in a URL scope. The same, except that a "*" in the host part (after
  // "://" and before the next "/") does not match "/", "\", "?", "#" or "@": it stays
  // within the host, so "https://*.example.com/*" cannot be met by
  // "https://evil.test/x.example.com/".
  static Glob url_scope(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& pattern() const { return pattern_; }

  friend bool operator==(const Glob& a, const Glob& b) {
    return a.pattern_ == b.pattern_ && a.tokens_ == b.tokens_;
  }

 private:
  enum class Kind : std::uint8_t { literal, any_one, any_run, host_run };
  struct Token {
    Kind kind;
    char32_t code_point;  // literal only
    friend bool operator==(const Token&, const Token&) = default;
  };

  Glob(std::string_view pattern, bool url_scope);

  std::string pattern_;
  std::vector<Token> tokens_;
  bool literal_only_ = true;
};

}  // namespace webshell
