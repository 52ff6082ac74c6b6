#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace webshell::detail {

// Canonicalises the literal text of one part of a pattern (a URL Pattern "encoding
// callback"); throws UrlPatternError for text that part cannot hold.
using EncodeCallback = std::function<std::string(std::string_view)>;

// The parser options of a part: the pathname has "/" as its prefix code point, which a
// "*" takes along in front of itself; the other parts have none.
struct ComponentOptions {
  std::string_view prefix;
};

// One compiled part of a URL pattern: literal pieces and "*" wildcards, matched against
// the whole of the component's text.
class PatternComponent {
 public:
  static PatternComponent compile(std::string_view pattern, const EncodeCallback& encode,
                                  ComponentOptions options = {});

  // True when the whole of `text` matches; `groups`, when given, receives what each
  // wildcard took, the first wildcard taking as much as it can.
  bool match(std::string_view text, std::vector<std::string>* groups = nullptr) const;

  const std::string& pattern_string() const { return pattern_string_; }

 private:
  struct Piece {
    bool wildcard;
    std::string literal;
  };

  bool match_from(std::size_t piece, std::string_view text, std::vector<std::string_view>* taken) const;

  std::vector<Piece> pieces_;
  std::string pattern_string_;
  bool matches_anything_ = false;  // a lone "*"
};

// The URL Pattern Standard's "escape a pattern string": a backslash before each of
// + * ? : { } ( ) \.
std::string escape_pattern_string(std::string_view text);

}  // namespace webshell::detail
