/*
 * Cuts a pattern into tokens in one pass from left to right, a code point at a time. `index_`
 * marks where the current token starts, `cp_` is the code point last read and `next_index_` the
 * offset after it; adding a token moves `index_` past it, and the main loop reads on from there.
 * Token values are views, so the pattern text must outlive them. Whether braces pair up or a
 * modifier has something to modify is left to the parser.
 */
#include "pattern_tokenizer.hpp"

#include <unicode/uchar.h>

#include <string>

#include "webshell/text/utf8.hpp"
#include "webshell/url/url_pattern.hpp"

namespace webshell::detail {
namespace {

bool is_valid_name_code_point(char32_t cp, bool first) {
  // The invalid marker is turned away before ICU is asked. Joiners and characters such as digits
  // may continue a name but not start it, so ":a1" is one name.
  if (cp == '$' || cp == '_') return true;
  if (cp == INVALID_UTF8) return false;
  auto c = static_cast<UChar32>(cp);
  if (first) return u_hasBinaryProperty(c, UCHAR_ID_START);
  return cp == 0x200C || cp == 0x200D || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE);
}

class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  std::vector<Token> run() {
    while (index_ < input_.size()) {
      seek_and_get_next(index_);
      if (cp_ == '*') {
        add_default(TokenType::asterisk);
      } else if (cp_ == '+' || cp_ == '?') {
        add_default(TokenType::other_modifier);
      } else if (cp_ == '\\') {
        // A backslash at the very end has nothing to escape. In lenient mode it becomes an
        // `invalid_char`, which moves `index_` to the end and finishes the loop.
        if (next_index_ == input_.size()) {
          error(next_index_, index_);
          continue;
        }
        std::size_t escaped_index = next_index_;
        get_next();
        // The token's index is that of the backslash, but its value is only the code point after
        // it: "\*" has the value "*".
        add(TokenType::escaped_char, next_index_, escaped_index, next_index_ - escaped_index);
      } else if (cp_ == '{') {
        add_default(TokenType::open);
      } else if (cp_ == '}') {
        add_default(TokenType::close);
      } else if (cp_ == ':') {
        name();
      } else if (cp_ == '(') {
        regexp();
      } else {
        add_default(TokenType::character);
      }
    }
    add(TokenType::end, index_, index_, 0);
    return std::move(tokens_);
  }

 private:
  void get_next() { cp_ = next_code_point(input_, next_index_); }
  void seek_and_get_next(std::size_t at) {
    next_index_ = at;
    get_next();
  }

  void add(TokenType type, std::size_t next_position, std::size_t value_position, std::size_t value_length) {
    // Stores `index_` as the token's start, so it must run before `index_` moves on.
    tokens_.push_back({type, index_, input_.substr(value_position, value_length)});
    index_ = next_position;
  }
  void add_default(TokenType type) { add(type, next_index_, index_, next_index_ - index_); }

  // Returns only in lenient mode, so callers must leave their branch after it.
  void error(std::size_t next_position, std::size_t value_position) {
    if (policy_ == TokenizePolicy::strict)
      throw UrlPatternError("invalid URL pattern \"" + std::string(input_) + "\" at offset " +
                            std::to_string(value_position));
    add(TokenType::invalid_char, next_position, value_position, next_position - value_position);
  }

  void name() {
    std::size_t name_start = next_index_, position = next_index_;
    while (position < input_.size()) {
      seek_and_get_next(position);
      if (!is_valid_name_code_point(cp_, position == name_start)) break;
      // Moves on only past accepted code points: ":id/" gives the name "id", and the "/" is read
      // again as the next token.
      position = next_index_;
    }
    if (position <= name_start) {
      error(name_start, index_);
      return;
    }
    add(TokenType::name, position, name_start, position - name_start);
  }

  // Finds the ")" that balances the opening one. A lenient error covers just the "(", and scanning
  // resumes right after it.
  void regexp() {
    int depth = 1;
    std::size_t start = next_index_, position = next_index_;
    while (position < input_.size()) {
      seek_and_get_next(position);
      if (cp_ > 0x7F || (position == start && cp_ == '?')) return error(start, index_);
      // The escaped character is skipped with its backslash, so "\)" does not close the group.
      if (cp_ == '\\') {
        if (position == input_.size() - 1) return error(start, index_);
        get_next();
        if (cp_ > 0x7F) return error(start, index_);
        position = next_index_;
        continue;
      }
      if (cp_ == ')') {
        if (--depth == 0) {
          position = next_index_;
          break;
        }
      } else if (cp_ == '(') {
        // A nested group must start with "(?", which rules out plain capturing groups. The look
        // ahead is undone so that the "?" is scanned in its turn.
        ++depth;
        if (position == input_.size() - 1) return error(start, index_);
        std::size_t temporary = next_index_;
        get_next();
        if (cp_ != '?') return error(start, index_);
        next_index_ = temporary;
      }
      position = next_index_;
    }
    if (depth != 0) return error(start, index_);
    // `position` is past the closing ")", hence the minus one: "(ab)" has start 1 and position 4,
    // so length 2.
    std::size_t length = position - start - 1;
    if (length == 0) return error(start, index_);
    add(TokenType::regexp, position, start, length);
  }

  std::string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t cp_ = 0;
};

}  // namespace

std::vector<Token> tokenize(std::string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace webshell::detail
