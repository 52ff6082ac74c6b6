/*
 * Matches text against patterns in which "*" stands for any run and "?" for one code point. The
 * constructor turns the pattern into tokens, and matches follows all possible token positions at
 * once, so it never backtracks.
 */
#include "webshell/text/glob.hpp"

#include <algorithm>

#include "webshell/text/utf8.hpp"

namespace webshell {
namespace {

// A "*" in the host part cannot run over these, so it stays within the host. ':' is not among
// them, so it may take in a port.
bool leaves_host(char32_t c) {
  return c == '/' || c == '\\' || c == '?' || c == '#' || c == '@';
}

}  // namespace

Glob Glob::label(std::string_view pattern) {
  return Glob(pattern, false);
}
Glob Glob::url_scope(std::string_view pattern) {
  return Glob(pattern, true);
}

Glob::Glob(std::string_view pattern, bool url_scope) : pattern_(pattern) {
  std::size_t host_begin = std::string_view::npos, host_end = std::string_view::npos;
  if (url_scope) {
    if (std::size_t sep = pattern.find("://"); sep != std::string_view::npos) {
      host_begin = sep + 3;
      host_end = pattern.find('/', host_begin);
    }
  }
  for (std::size_t pos = 0; pos < pattern.size();) {
    const std::size_t at = pos;
    const char32_t c = next_code_point(pattern, pos);
    if (c == '*') {
      bool in_host = host_begin != std::string_view::npos && at >= host_begin && at < host_end;
      tokens_.push_back({in_host ? Kind::host_run : Kind::any_run, 0});
    } else if (c == '?') {
      tokens_.push_back({Kind::any_one, 0});
    } else {
      tokens_.push_back({Kind::literal, c});
      continue;
    }
    literal_only_ = false;
  }
}

bool Glob::matches(std::string_view text) const {
  if (literal_only_) return text == pattern_;
  // Every token position the text read so far can have reached; a run may be empty, so
  // reaching a run also reaches the token after it.
  const std::size_t n = tokens_.size();
  std::string now(n + 1, '\0'), next(n + 1, '\0');
  auto close_over_runs = [&](std::string& states) {
    // Going upwards lets one pass carry a position over several runs in a row.
    for (std::size_t i = 0; i < n; ++i)
      if (states[i] && (tokens_[i].kind == Kind::any_run || tokens_[i].kind == Kind::host_run))
        states[i + 1] = 1;
  };
  // Tracing "a*b" on "axb": 'a' leads to positions 1 and 2, 'x' keeps 1 and through it 2, and 'b'
  // reaches 3, the end.
  now[0] = 1;
  close_over_runs(now);
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    std::fill(next.begin(), next.end(), '\0');
    bool any = false;
    auto reach = [&](std::size_t state) {
      next[state] = 1;
      any = true;
    };
    for (std::size_t i = 0; i < n; ++i) {
      if (!now[i]) continue;
      const Token& t = tokens_[i];
      switch (t.kind) {
        case Kind::literal:
          if (t.code_point == c) reach(i + 1);
          break;
        case Kind::any_one: reach(i + 1); break;
        case Kind::any_run: reach(i); break;
        case Kind::host_run:
          if (!leaves_host(c)) reach(i);
          break;
      }
    }
    if (!any) return false;
    close_over_runs(next);
    now.swap(next);
  }
  // Only the position after the last token counts, so the pattern has to cover the whole text.
  return now[n] != 0;
}

}  // namespace webshell
