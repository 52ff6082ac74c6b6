/*
 * Turns the text of one pattern part into pieces and matches text against them by backtracking.
 * Compiling tokenizes strictly, gathers literal runs and wildcards into parts, and passes the
 * literal text through the encoding callback. The same parts then yield both the normalised
 * pattern string and the pieces that matching walks. Syntax errors and unsupported features are
 * thrown while compiling, so matching works on pieces that are already checked and encoded.
 */
#include "pattern_component.hpp"

#include <optional>

#include "pattern_tokenizer.hpp"
#include "webshell/url/url_pattern.hpp"

namespace webshell::detail {
namespace {

[[noreturn]] void unsupported(std::string_view pattern, std::string_view what) {
  throw UnsupportedUrlPattern("URL pattern \"" + std::string(pattern) + "\" uses " + std::string(what) +
                              ", which the shell does not support (only literal text and \"*\")");
}

// A part of the Standard's part list, as far as this subset has them.
struct Part {
  // A fixed part leaves `prefix` empty and a wildcard leaves `value` empty; both texts are stored
  // already encoded.
  bool wildcard;
  std::string value;   // fixed text
  std::string prefix;  // wildcard only
};

// The Standard's "parse a pattern string", for literal text and "*" only.
std::vector<Part> parse_pattern_string(std::string_view pattern, const EncodeCallback& encode,
                                       ComponentOptions options) {
  // The token values are views into `pattern`; what is kept of them is copied into strings before
  // this function returns.
  std::vector<Token> tokens = tokenize(pattern, TokenizePolicy::strict);
  std::vector<Part> parts;
  std::string pending_fixed;
  std::size_t i = 0;
  // Needs no bounds check: the list ends with an `end` token, which is not consumed here but only
  // by the `++i` at the bottom of the loop.
  auto try_consume = [&](TokenType type) -> const Token* {
    if (tokens[i].type != type) return nullptr;
    return &tokens[i++];
  };
  // Literal text is collected first so that the callback sees a whole run: "a\*b" is encoded once,
  // as "a*b", and makes one part.
  auto flush_pending = [&] {
    if (pending_fixed.empty()) return;
    parts.push_back({false, encode(pending_fixed), {}});
    pending_fixed.clear();
  };
  while (i < tokens.size()) {
    // Taken before looking for "*", because this character may turn out to be the prefix of the
    // wildcard after it.
    const Token* char_token = try_consume(TokenType::character);
    if (try_consume(TokenType::name)) unsupported(pattern, "a named group");
    if (try_consume(TokenType::regexp)) unsupported(pattern, "a regular expression");
    if (try_consume(TokenType::asterisk)) {
      std::string prefix = char_token ? std::string(char_token->value) : std::string();
      if (prefix != options.prefix) {
        pending_fixed += prefix;
        prefix.clear();
      }
      flush_pending();
      if (tokens[i].type == TokenType::other_modifier || tokens[i].type == TokenType::asterisk)
        unsupported(pattern, "a modifier");
      parts.push_back({true, {}, encode(prefix)});
      continue;
    }
    const Token* fixed = char_token ? char_token : try_consume(TokenType::escaped_char);
    if (fixed) {
      pending_fixed += fixed->value;
      continue;
    }
    if (tokens[i].type == TokenType::open) unsupported(pattern, "a group");
    // The `end` token also comes through here, which writes out the last literal run. Another
    // token left at this point, such as "}" or the "?" in "a?", is a syntax error.
    flush_pending();
    if (tokens[i].type != TokenType::end)
      throw UrlPatternError("invalid URL pattern \"" + std::string(pattern) + "\": unexpected \"" +
                            std::string(tokens[i].value) + "\"");
    ++i;
  }
  return parts;
}

// The Standard's "generate a pattern string" for those parts.
std::string generate_pattern_string(const std::vector<Part>& parts, ComponentOptions options) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    if (!part.wildcard) {
      out += escape_pattern_string(part.value);
      continue;
    }
    const Part* previous = i > 0 ? &parts[i - 1] : nullptr;
    // A "*" right after fixed text that ends in the prefix code point would be read
    // back as taking that prefix, so it is put in braces.
    bool grouped = part.prefix.empty() && previous && !previous->wildcard && !options.prefix.empty() &&
                   previous->value.ends_with(options.prefix);
    if (grouped) out += '{';
    out += escape_pattern_string(part.prefix);
    // Numbered wildcards written plainly; "(.*)" only where "*" would read as a modifier.
    bool plain = !previous || !previous->wildcard || grouped || !part.prefix.empty();
    out += plain ? "*" : "(.*)";
    if (grouped) out += '}';
  }
  return out;
}

}  // namespace

std::string escape_pattern_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // These are all ASCII, so a backslash cannot land inside a multi-byte UTF-8 character.
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

PatternComponent PatternComponent::compile(std::string_view pattern, const EncodeCallback& encode,
                                           ComponentOptions options) {
  std::vector<Part> parts = parse_pattern_string(pattern, encode, options);
  PatternComponent component;
  // The pattern string and the flag must be made before the loop below, which moves the strings
  // out of `parts`.
  component.pattern_string_ = generate_pattern_string(parts, options);
  component.matches_anything_ = parts.size() == 1 && parts[0].wildcard && parts[0].prefix.empty();
  for (Part& part : parts) {
    if (part.wildcard) {
      if (!part.prefix.empty()) component.pieces_.push_back({false, std::move(part.prefix)});
      component.pieces_.push_back({true, {}});
    } else {
      component.pieces_.push_back({false, std::move(part.value)});
    }
  }
  return component;
}

bool PatternComponent::match(std::string_view text, std::vector<std::string>* groups) const {
  // The shortcut serves only callers without `groups`; the others need the full run to record what
  // was taken.
  if (!groups) return matches_anything_ || match_from(0, text, nullptr);
  // Views into `text`, copied only on success, so a failed match leaves `groups` untouched.
  std::vector<std::string_view> taken;
  if (!match_from(0, text, &taken)) return false;
  groups->assign(taken.begin(), taken.end());
  return true;
}

// Matches the pieces from `piece` on against all of `text`. On failure `taken` is as it was at the
// call, since each push is undone before the next try. For "a*b" and "abab" the wildcard tries
// "bab", finds no "b" left, then succeeds with "ba".
bool PatternComponent::match_from(std::size_t piece, std::string_view text,
                                  std::vector<std::string_view>* taken) const {
  if (piece == pieces_.size()) return text.empty();
  const Piece& p = pieces_[piece];
  if (!p.wildcard)
    return text.starts_with(p.literal) && match_from(piece + 1, text.substr(p.literal.size()), taken);
  // Longest first, as a greedy ".*" does.
  for (std::size_t length = text.size() + 1; length-- > 0;) {
    if (taken) taken->push_back(text.substr(0, length));
    if (match_from(piece + 1, text.substr(length), taken)) return true;
    if (taken) taken->pop_back();
  }
  return false;
}

}  // namespace webshell::detail
