// The basic URL parser of the URL Standard, state by state. The input is walked byte
// by byte: every state compares with ASCII only, and a non-ASCII code point is
// percent-encoded as its UTF-8 bytes, which is the same as encoding it whole.
#include <algorithm>
#include <string>

#include "host.hpp"
#include "text/percent_encode.hpp"
#include "url_record.hpp"
#include "webshell/text/utf8.hpp"

namespace webshell::detail {
namespace {

constexpr int END = -1;  // the Standard's EOF code point

bool is_alpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
char to_lower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  return true;
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool starts_with_windows_drive_letter(std::string_view s) {
  return s.size() >= 2 && is_windows_drive_letter(s.substr(0, 2)) &&
         (s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#');
}

// "/C:" alone or followed by more segments.
bool first_segment_is_normalized_drive_letter(std::string_view path) {
  return path.size() >= 3 && path[0] == '/' && is_alpha(path[1]) && path[2] == ':' &&
         (path.size() == 3 || path[3] == '/');
}

bool is_single_dot(std::string_view s) {
  return s == "." || iequals(s, "%2e");
}

bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

void shorten_path(UrlRecord& url) {
  if (url.scheme == "file" && url.path.find('/', 1) == std::string::npos &&
      first_segment_is_normalized_drive_letter(url.path))
    return;
  if (auto slash = url.path.rfind('/'); slash != std::string::npos) url.path.erase(slash);
}

bool is_c0_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
bool is_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

// Leading and trailing C0 controls and spaces go (unless a component is being set),
// tabs and newlines go everywhere, and malformed UTF-8 becomes U+FFFD. `storage` is
// used only when the text has to change beyond trimming.
std::string_view prepare_input(std::string_view input, bool trim, std::string& storage) {
  if (trim) {
    while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  }
  if (std::any_of(input.begin(), input.end(), is_tab_or_newline)) {
    storage.clear();
    for (char c : input)
      if (!is_tab_or_newline(c)) storage.push_back(c);
    input = storage;
  }
  if (!is_valid_utf8(input)) {
    storage = replace_invalid_utf8(input);
    input = storage;
  }
  return input;
}

void copy_authority(UrlRecord& url, const UrlView& base) {
  url.username = base.username;
  url.password = base.password;
  url.host_kind = base.host_kind;
  url.host = base.host;
  url.port = base.port;
}

// Parses `text` as url's host. The host string's storage is reused for the result.
std::optional<UrlError> set_host(UrlRecord& url, std::string_view text) {
  ParsedHost parsed{HostKind::none, std::move(url.host)};
  auto failure = parse_host(text, !url.is_special(), parsed);
  url.host = std::move(parsed.text);
  if (!failure) url.host_kind = parsed.kind;
  return failure;
}

}  // namespace

std::optional<UrlError> run_basic_parser(std::string_view raw, const UrlView* base, UrlRecord& url,
                                         std::optional<ParserState> state_override, std::string& buffer) {
  using S = ParserState;
  std::string storage;
  const bool overriding = state_override.has_value();
  // Steps 1-3: trim (url is given only with an override), drop tabs and newlines.
  // Invalid UTF-8 is replaced as the API's scalar value string conversion would.
  const std::string_view input = prepare_input(raw, !overriding, storage);
  const auto size = static_cast<std::ptrdiff_t>(input.size());

  // Steps 4-8; the encoding (step 5) is always UTF-8.
  S state = state_override.value_or(S::scheme_start);
  buffer.clear();
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
  std::ptrdiff_t pointer = 0;
  // Whether url's scheme is special, kept up to date wherever the scheme is set.
  bool special = url.is_special();
  auto set_scheme = [&](std::string_view scheme) {
    url.scheme = scheme;
    special = is_special_scheme(scheme);
  };

  auto rest_from = [&](std::ptrdiff_t at) {
    return at < size ? input.substr(static_cast<std::size_t>(at)) : std::string_view();
  };
  auto remaining = [&] { return rest_from(pointer + 1); };
  auto begin_query = [&] {
    url.has_query = true;
    url.query.clear();
    state = S::query;
  };
  auto begin_fragment = [&] {
    url.has_fragment = true;
    url.fragment.clear();
    state = S::fragment;
  };
  // The relative state's step 5 and the file state's step 4 begin alike: url takes base's
  // path and query (5.1, 4.1); "?" then starts a new query (5.2, 4.2), "#" a fragment (5.3,
  // 4.3), and anything but EOF goes on into the path without a query (5.4.1, 4.4.1). True
  // in that last case, which each state finishes its own way.
  auto take_base_path_and_query = [&](int c) {
    url.path = base->path;
    url.has_query = base->has_query;
    url.query = base->query;
    if (c == '?') {
      begin_query();
    } else if (c == '#') {
      begin_fragment();
    } else if (c != END) {
      url.has_query = false;
      url.query.clear();
      return true;
    }
    return false;
  };

  // Step 9: the state machine, one code point (here one byte) per run.
  for (;; ++pointer) {
    const int c = pointer < size ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)]) : END;
    switch (state) {
      case S::scheme_start:
        if (is_alpha(c)) {
          // scheme start state, step 1: ASCII alpha
          buffer.push_back(to_lower(c));
          state = S::scheme;
        } else if (!overriding) {
          // scheme start state, step 2: no state override
          state = S::no_scheme;
          --pointer;
        } else {
          // scheme start state, step 3
          return UrlError::invalid_scheme;
        }
        break;

      case S::scheme:
        if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
          // scheme state, step 1: ASCII alphanumeric, "+", "-" or "."
          buffer.push_back(to_lower(c));
        } else if (c == ':') {
          // scheme state, step 2: ":"
          if (overriding) {
            // steps 2.1.1-2.1.2: special-ness would change
            if (special != is_special_scheme(buffer)) return std::nullopt;
            // step 2.1.3: credentials or port, and buffer is "file"
            if ((url.includes_credentials() || url.port >= 0) && buffer == "file") return std::nullopt;
            // step 2.1.4: "file" with an empty host
            if (url.scheme == "file" && url.host_kind == HostKind::empty) return std::nullopt;
          }
          // step 2.2
          set_scheme(buffer);
          if (overriding) {
            // step 2.3: drop the default port, return
            if (url.port == default_port(url.scheme)) url.port = -1;
            return std::nullopt;
          }
          // step 2.4
          buffer.clear();
          if (url.scheme == "file") {
            // step 2.5: scheme is "file"
            state = S::file;
          } else if (special && base && base->scheme == url.scheme) {
            // step 2.6: special, and base has the same scheme
            state = S::special_relative_or_authority;
          } else if (special) {
            // step 2.7: special
            state = S::special_authority_slashes;
          } else if (remaining().starts_with('/')) {
            // step 2.8: remaining starts with "/"
            state = S::path_or_authority;
            ++pointer;
          } else {
            // step 2.9: opaque path
            url.opaque_path = true;
            url.path.clear();
            state = S::opaque_path;
          }
        } else if (!overriding) {
          // scheme state, step 3: no state override, start over
          buffer.clear();
          state = S::no_scheme;
          pointer = -1;
        } else {
          // scheme state, step 4
          return UrlError::invalid_scheme;
        }
        break;

      case S::no_scheme:
        // no scheme state, step 1: no base, or an opaque-path base and c is not "#"
        if (!base || (base->opaque_path && c != '#')) return UrlError::relative_url_without_base;
        if (base->opaque_path) {
          // no scheme state, step 2: opaque-path base and c is "#"
          set_scheme(base->scheme);
          url.opaque_path = true;
          url.path = base->path;
          url.has_query = base->has_query;
          url.query = base->query;
          begin_fragment();
        } else {
          // no scheme state, steps 3-4: base's scheme is not "file" / is "file"
          state = base->scheme == "file" ? S::file : S::relative;
          --pointer;
        }
        break;

      case S::special_relative_or_authority:
        if (c == '/' && remaining().starts_with('/')) {
          // special relative or authority state, step 1: "/" and remaining starts with "/"
          state = S::special_authority_ignore_slashes;
          ++pointer;
        } else {
          // special relative or authority state, step 2
          state = S::relative;
          --pointer;
        }
        break;

      case S::path_or_authority:
        if (c == '/') {
          // path or authority state, step 1: "/"
          state = S::authority;
        } else {
          // path or authority state, step 2
          state = S::path;
          --pointer;
        }
        break;

      case S::relative:
        // relative state, step 2
        set_scheme(base->scheme);
        if (c == '/' || (special && c == '\\')) {
          // relative state, steps 3-4: "/", or "\" when special
          state = S::relative_slash;
        } else {
          // relative state, step 5.1: base's authority, then its path and query
          copy_authority(url, *base);
          if (take_base_path_and_query(c)) {
            // relative state, step 5.4.2: not EOF
            shorten_path(url);
            state = S::path;
            --pointer;
          }
        }
        break;

      case S::relative_slash:
        if (special && (c == '/' || c == '\\')) {
          // relative slash state, step 1: special, and "/" or "\"
          state = S::special_authority_ignore_slashes;
        } else if (c == '/') {
          // relative slash state, step 2: "/"
          state = S::authority;
        } else {
          // relative slash state, step 3: base's authority
          copy_authority(url, *base);
          state = S::path;
          --pointer;
        }
        break;

      case S::special_authority_slashes:
        // special authority slashes state, step 1: "/" and remaining starts with "/";
        // step 2: otherwise
        state = S::special_authority_ignore_slashes;
        if (c == '/' && remaining().starts_with('/'))
          ++pointer;
        else
          --pointer;
        break;

      case S::special_authority_ignore_slashes:
        // special authority ignore slashes state, step 1: neither "/" nor "\"
        // (step 2, "/" or "\", is only a validation error)
        if (c != '/' && c != '\\') {
          state = S::authority;
          --pointer;
        }
        break;

      case S::authority:
        if (c == '@') {
          // authority state, step 1: "@"; steps 1.2-1.5 below
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char b : buffer) {
            // step 1.4.1: the first ":" starts the password
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            // steps 1.4.2-1.4.4
            percent_encode_append(password_token_seen ? url.password : url.username,
                                  static_cast<unsigned char>(b), EncodeSet::userinfo);
          }
          buffer.clear();
        } else if (c == END || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          // authority state, step 2: EOF, "/", "?", "#", or "\" when special
          // step 2.1: "@" seen and buffer empty
          if (at_sign_seen && buffer.empty()) return UrlError::empty_host;
          // step 2.2: back to the start of the host (buffer holds bytes, as pointer counts)
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = S::host;
        } else {
          // authority state, step 3
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case S::host:
      case S::hostname:
        if (overriding && url.scheme == "file") {
          // host state, step 1: state override and scheme is "file"
          --pointer;
          state = S::file_host;
        } else if (c == ':' && !inside_brackets) {
          // host state, step 2: ":" outside brackets
          // step 2.1: buffer empty
          if (buffer.empty()) return UrlError::empty_host;
          // step 2.2: the override is hostname state
          if (state_override == S::hostname) return UrlError::invalid_host_character;
          // steps 2.3-2.5
          if (auto failure = set_host(url, buffer)) return failure;
          buffer.clear();
          state = S::port;
        } else if (c == END || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          // host state, step 3: EOF, "/", "?", "#", or "\" when special
          --pointer;
          // step 3.1: special and buffer empty
          if (special && buffer.empty()) return UrlError::empty_host;
          // step 3.2: override, buffer empty, and credentials or port
          if (overriding && buffer.empty() && (url.includes_credentials() || url.port >= 0))
            return UrlError::empty_host;
          // steps 3.3-3.5
          if (auto failure = set_host(url, buffer)) return failure;
          buffer.clear();
          state = S::path_start;
          // step 3.6: state override
          if (overriding) return std::nullopt;
        } else {
          // host state, step 4: track brackets, append c
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case S::port:
        if (is_digit(c)) {
          // port state, step 1: ASCII digit
          buffer.push_back(static_cast<char>(c));
        } else if (c == END || c == '/' || c == '?' || c == '#' || (special && c == '\\') || overriding) {
          // port state, step 2: EOF, "/", "?", "#", "\" when special, or state override
          if (!buffer.empty()) {
            // step 2.1: buffer not empty; 2.1.2: above 65535
            std::int32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + (d - '0');
              if (port > 65535) return UrlError::port_out_of_range;
            }
            // steps 2.1.3-2.1.5
            url.port = port == default_port(url.scheme) ? -1 : port;
            buffer.clear();
            if (overriding) return std::nullopt;
          }
          // step 2.2: state override
          if (overriding) return UrlError::invalid_port;
          // step 2.3
          state = S::path_start;
          --pointer;
        } else {
          // port state, step 3
          return UrlError::invalid_port;
        }
        break;

      case S::file:
        // file state, steps 1-2
        set_scheme("file");
        url.host_kind = HostKind::empty;
        url.host.clear();
        if (c == '/' || c == '\\') {
          // file state, step 3: "/" or "\"
          state = S::file_slash;
        } else if (base && base->scheme == "file") {
          // file state, step 4: base's scheme is "file"; 4.1: its host, path and query
          url.host_kind = base->host_kind;
          url.host = base->host;
          if (take_base_path_and_query(c)) {
            // file state, step 4.4.2: the rest does not start with a Windows drive letter;
            // 4.4.3: it does
            if (!starts_with_windows_drive_letter(rest_from(pointer)))
              shorten_path(url);
            else
              url.path.clear();
            state = S::path;
            --pointer;
          }
        } else {
          // file state, step 5
          state = S::path;
          --pointer;
        }
        break;

      case S::file_slash:
        if (c == '/' || c == '\\') {
          // file slash state, step 1: "/" or "\"
          state = S::file_host;
        } else {
          // file slash state, step 2
          if (base && base->scheme == "file") {
            // step 2.1: base's scheme is "file"; 2.1.1: its host
            url.host_kind = base->host_kind;
            url.host = base->host;
            // step 2.1.2: no drive letter here, and base's path[0] is a normalized one
            if (!starts_with_windows_drive_letter(rest_from(pointer)) &&
                first_segment_is_normalized_drive_letter(base->path))
              url.path.append(base->path.substr(0, 3));
          }
          // step 2.2
          state = S::path;
          --pointer;
        }
        break;

      case S::file_host:
        if (c == END || c == '/' || c == '\\' || c == '?' || c == '#') {
          // file host state, step 1: EOF, "/", "\", "?" or "#"
          --pointer;
          if (!overriding && is_windows_drive_letter(buffer)) {
            // step 1.1: no override and buffer is a Windows drive letter
            state = S::path;  // the buffer starts the path
          } else if (buffer.empty()) {
            // step 1.2: buffer empty
            url.host_kind = HostKind::empty;
            url.host.clear();
            if (overriding) return std::nullopt;
            state = S::path_start;
          } else {
            // step 1.3: host parse the buffer; 1.3.3: "localhost" becomes empty
            if (auto failure = set_host(url, buffer)) return failure;
            if (url.host == "localhost") {
              url.host_kind = HostKind::empty;
              url.host.clear();
            }
            // steps 1.3.5-1.3.6
            if (overriding) return std::nullopt;
            buffer.clear();
            state = S::path_start;
          }
        } else {
          // file host state, step 2
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case S::path_start:
        if (special) {
          // path start state, step 1: special
          state = S::path;
          if (c != '/' && c != '\\') --pointer;
        } else if (!overriding && c == '?') {
          // path start state, step 2: no override and "?"
          begin_query();
        } else if (!overriding && c == '#') {
          // path start state, step 3: no override and "#"
          begin_fragment();
        } else if (c != END) {
          // path start state, step 4: not EOF
          state = S::path;
          if (c != '/') --pointer;
        } else if (overriding && url.host_kind == HostKind::none) {
          // path start state, step 5: override and host is null
          url.path.push_back('/');
        }
        break;

      case S::path: {
        const bool slash = c == '/' || (special && c == '\\');
        if (c == END || slash || (!overriding && (c == '?' || c == '#'))) {
          // path state, step 1: EOF, "/", "\" when special, or "?"/"#" without override
          if (is_double_dot(buffer)) {
            // step 1.2: double-dot segment
            shorten_path(url);
            if (!slash) url.path.push_back('/');
          } else if (is_single_dot(buffer)) {
            // step 1.3: single-dot segment
            if (!slash) url.path.push_back('/');
          } else {
            // step 1.4: 1.4.1 is the Windows drive letter quirk
            if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
            url.path.push_back('/');
            url.path.append(buffer);
          }
          // steps 1.5-1.7
          buffer.clear();
          if (c == '?') begin_query();
          if (c == '#') begin_fragment();
        } else {
          // path state, step 2.3
          percent_encode_append(buffer, static_cast<unsigned char>(c), EncodeSet::path);
        }
        break;
      }

      case S::opaque_path:
        if (c == '?') {
          // opaque path state, step 1: "?"
          begin_query();
        } else if (c == '#') {
          // opaque path state, step 2: "#"
          begin_fragment();
        } else if (c == ' ') {
          // opaque path state, step 3: space. A space just before the query or fragment
          // is encoded so that it survives.
          std::string_view rest = remaining();
          url.path.append(rest.starts_with('?') || rest.starts_with('#') ? "%20" : " ");
        } else if (c != END) {
          // opaque path state, step 4: not EOF
          percent_encode_append(url.path, static_cast<unsigned char>(c), EncodeSet::c0_control);
        }
        break;

      case S::query:
        // The encoding is always UTF-8 (step 1), so each byte is encoded as it comes
        // rather than collected in the buffer (steps 2.1-2.3 and 3.2).
        if (c == '#' && !overriding) {
          // query state, step 2.4: "#" without override
          begin_fragment();
        } else if (c != END) {
          // query state, step 3: not EOF
          percent_encode_append(url.query, static_cast<unsigned char>(c),
                                special ? EncodeSet::special_query : EncodeSet::query);
        }
        break;

      case S::fragment:
        // fragment state, step 1: not EOF
        if (c != END) percent_encode_append(url.fragment, static_cast<unsigned char>(c), EncodeSet::fragment);
        break;
    }
    // Step 9: stop once a run has been at EOF.
    if (pointer >= size) break;
  }
  // Step 10
  return std::nullopt;
}

}  // namespace webshell::detail
