/*
 * Splits a pattern written like a URL into its parts. The text is tokenized once and a state
 * machine walks the tokens; each change of state stores the text from component_start_ up to
 * index_ as the part being left. Where the kind of part is not yet known, the walk scans ahead,
 * then rewinds to component_start_ and reads the same tokens again in a settled state. Tokens
 * inside a group are passed over, so a delimiter there splits nothing.
 */
#include "constructor_string.hpp"

#include <string>
#include <vector>

#include "canonicalize.hpp"
#include "pattern_component.hpp"
#include "pattern_tokenizer.hpp"
#include "url_record.hpp"

namespace webshell::detail {
namespace {

enum class State {
  init,
  protocol,
  authority,
  username,
  password,
  hostname,
  port,
  pathname,
  search,
  hash,
  done
};

// Which part of the result each state fills in.
std::optional<UrlPart> part_of(State s) {
  switch (s) {
    case State::protocol: return UrlPart::protocol;
    case State::username: return UrlPart::username;
    case State::password: return UrlPart::password;
    case State::hostname: return UrlPart::hostname;
    case State::port: return UrlPart::port;
    case State::pathname: return UrlPart::pathname;
    case State::search: return UrlPart::search;
    case State::hash: return UrlPart::hash;
    // init, authority and done own no part, so leaving them stores nothing.
    default: return std::nullopt;
  }
}

bool protocol_matches_special_scheme(std::string_view protocol_pattern) {
  // The protocol may itself be a pattern, so it is matched rather than compared: "http{s}?" counts
  // as special because it matches "http".
  PatternComponent protocol = PatternComponent::compile(protocol_pattern, canonicalize_protocol);
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"})
    if (protocol.match(scheme)) return true;
  return false;
}

class ConstructorStringParser {
 public:
  explicit ConstructorStringParser(std::string_view input)
      : input_(input), tokens_(tokenize(input, TokenizePolicy::lenient)) {}

  UrlPatternInit run() {
    while (index_ < tokens_.size()) {
      increment_ = 1;
      if (tokens_[index_].type == TokenType::end) {
        // No ":" ended a protocol, so the pattern is relative: go back to the start and let the
        // first token choose. "#f" becomes a hash, and "/a" a pathname with nothing skipped.
        if (state_ == State::init) {
          rewind();
          if (is_hash_prefix())
            change_state(State::hash, 1);
          else if (is_search_prefix())
            change_state(State::search, 1);
          else
            change_state(State::pathname, 0);
          index_ += increment_;
          continue;
        }
        if (state_ == State::authority) {
          rewind_and_set_state(State::hostname);
          index_ += increment_;
          continue;
        }
        // Stores the part that runs up to the end of the text.
        change_state(State::done, 0);
        break;
      }
      if (group_depth_ > 0) {
        if (is_group_close()) {
          --group_depth_;
        } else {
          index_ += increment_;
          continue;
        }
      }
      if (is_group_open()) {
        ++group_depth_;
        index_ += increment_;
        continue;
      }
      step();
      index_ += increment_;
    }
    // change_state fills in other skipped parts but not the port, so it is done here, once for
    // every route that set a hostname.
    if (result_[UrlPart::hostname] && !result_[UrlPart::port]) result_[UrlPart::port] = "";
    // Moves the result out, so a parser can run only once.
    return std::move(result_);
  }

 private:
  void step() {
    switch (state_) {
      case State::init:
        // The protocol state reads the same tokens again and stops at this same ":", this time
        // with the text before it to store.
        if (is_protocol_suffix()) rewind_and_set_state(State::protocol);
        break;
      case State::protocol:
        if (is_protocol_suffix()) {
          // Must come before change_state, while index_ is still on the ":". The answer is kept to
          // choose the default pathname later.
          special_ = protocol_matches_special_scheme(component_string());
          State next = State::pathname;
          std::size_t skip = 1;
          // "://" is skipped whole to reach the authority. A special scheme without slashes goes
          // there too, past the colon alone; after any other scheme the rest is a pathname.
          if (next_is_authority_slashes()) {
            next = State::authority;
            skip = 3;
          } else if (special_) {
            next = State::authority;
          }
          change_state(next, skip);
        }
        break;
      case State::authority:
        // This state only looks ahead: an "@" means that user info comes first, while a later part
        // means that the host starts at once.
        if (is_identity_terminator())
          rewind_and_set_state(State::username);
        else if (is_pathname_start() || is_search_prefix() || is_hash_prefix())
          rewind_and_set_state(State::hostname);
        break;
      case State::username:
        if (is_password_prefix())
          change_state(State::password, 1);
        else if (is_identity_terminator())
          change_state(State::hostname, 1);
        break;
      case State::password:
        // An "@" is sure to come, since the authority state saw one before it chose this route.
        if (is_identity_terminator()) change_state(State::hostname, 1);
        break;
      case State::hostname:
        if (is_char(index_, "["))
          ++bracket_depth_;
        else if (is_char(index_, "]"))
          --bracket_depth_;
        else if (is_char(index_, ":") && bracket_depth_ == 0)
          change_state(State::port, 1);
        else
          end_at_later_part(State::hostname);
        break;
      case State::port:
      case State::pathname:
      case State::search: end_at_later_part(state_); break;
      case State::hash:
      case State::done: break;
    }
  }

  // The hostname, port, pathname and search states end where a later part starts; each
  // looks only for the parts after its own. `State` lists the parts in the order an
  // address writes them, so "later" is a comparison.
  void end_at_later_part(State from) {
    // The guards let a part contain its own delimiter: a "/" in the pathname is more path, and a
    // "?" in the search is more search text.
    if (from < State::pathname && is_pathname_start())
      change_state(State::pathname, 0);
    else if (from < State::search && is_search_prefix())
      change_state(State::search, 1);
    else if (is_hash_prefix())
      change_state(State::hash, 1);
  }

  // A position past the end gives the last token, so looking two tokens ahead needs no check by
  // the caller.
  const Token& safe_token(std::size_t i) const { return i < tokens_.size() ? tokens_[i] : tokens_.back(); }

  // A character that stands for itself: plain, escaped, or invalid under the lenient tokenizer.
  bool is_char(std::size_t i, std::string_view value) const {
    const Token& t = safe_token(i);
    if (t.value != value) return false;
    return t.type == TokenType::character || t.type == TokenType::escaped_char ||
           t.type == TokenType::invalid_char;
  }

  bool is_protocol_suffix() const { return is_char(index_, ":"); }
  bool next_is_authority_slashes() const { return is_char(index_ + 1, "/") && is_char(index_ + 2, "/"); }
  bool is_identity_terminator() const { return is_char(index_, "@"); }
  bool is_password_prefix() const { return is_char(index_, ":"); }
  bool is_pathname_start() const { return is_char(index_, "/"); }
  bool is_hash_prefix() const { return is_char(index_, "#"); }
  bool is_group_open() const { return tokens_[index_].type == TokenType::open; }
  bool is_group_close() const { return tokens_[index_].type == TokenType::close; }

  // "?" starts the search unless it is a modifier of what comes before it.
  bool is_search_prefix() const {
    if (is_char(index_, "?")) return true;
    if (tokens_[index_].value != "?") return false;
    if (index_ == 0) return true;
    // After a name, regexp, group or asterisk the "?" makes that item optional: "/:id?" has no
    // search, while "/a?q" has one.
    TokenType previous = safe_token(index_ - 1).type;
    return previous != TokenType::name && previous != TokenType::regexp && previous != TokenType::close &&
           previous != TokenType::asterisk;
  }

  std::string component_string() const {
    // Token positions are offsets into input_, so the part is cut from the original text with its
    // escapes intact, without the token at index_.
    std::size_t begin = safe_token(component_start_).index;
    return std::string(input_.substr(begin, tokens_[index_].index - begin));
  }

  void change_state(State next, std::size_t skip) {
    // Store the old part first, while component_start_ and index_ still enclose it; the lines
    // below move both.
    if (auto part = part_of(state_)) result_[*part] = component_string();
    auto before = [&](std::initializer_list<State> states) {
      for (State s : states)
        if (state_ == s) return true;
      return false;
    };
    using enum State;
    if (state_ != init && next != done) {
      if (before({protocol, authority, username, password}) &&
          (next == port || next == pathname || next == search || next == hash) && !result_[UrlPart::hostname])
        result_[UrlPart::hostname] = "";
      if (before({protocol, authority, username, password, hostname, port}) &&
          (next == search || next == hash) && !result_[UrlPart::pathname])
        result_[UrlPart::pathname] = special_ ? "/" : "";
      if (before({protocol, authority, username, password, hostname, port, pathname}) && next == hash &&
          !result_[UrlPart::search])
        result_[UrlPart::search] = "";
    }
    state_ = next;
    index_ += skip;
    component_start_ = index_;
    // index_ already points at the first token of the new part, so the main loop must not advance
    // it again.
    increment_ = 0;
  }

  void rewind() {
    index_ = component_start_;
    increment_ = 0;
  }

  // Unlike change_state, this stores no part, because the state being left was only scanning
  // ahead.
  void rewind_and_set_state(State next) {
    rewind();
    state_ = next;
  }

  // Only a view: the text must outlive the parser, which cuts every part from it.
  std::string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t index_ = 0;
  std::size_t increment_ = 1;
  int group_depth_ = 0;
  int bracket_depth_ = 0;
  // Stays false when the text has no protocol.
  bool special_ = false;
  State state_ = State::init;
};

}  // namespace

UrlPatternInit parse_constructor_string(std::string_view input) {
  return ConstructorStringParser(input).run();
}

}  // namespace webshell::detail
