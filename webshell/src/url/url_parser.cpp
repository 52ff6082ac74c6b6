// The basic URL parser of the URL Standard, state by state. The input is walked byte
// by byte: every state compares with ASCII only, and a non-ASCII code point is
// percent-encoded as its UTF-8 bytes, which is the same as encoding it whole.
#include <algorithm>
#include <string>

#include "host.hpp"
#include "percent.hpp"
#include "url_record.hpp"
#include "webshell/utf8.hpp"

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
  const std::string_view input = prepare_input(raw, !overriding, storage);
  const auto size = static_cast<std::ptrdiff_t>(input.size());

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

  for (;; ++pointer) {
    const int c = pointer < size ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)]) : END;
    switch (state) {
      case S::scheme_start:
        if (is_alpha(c)) {
          buffer.push_back(to_lower(c));
          state = S::scheme;
        } else if (!overriding) {
          state = S::no_scheme;
          --pointer;
        } else {
          return UrlError::invalid_scheme;
        }
        break;

      case S::scheme:
        if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(to_lower(c));
        } else if (c == ':') {
          if (overriding) {
            if (special != is_special_scheme(buffer)) return std::nullopt;
            if ((url.includes_credentials() || url.port >= 0) && buffer == "file") return std::nullopt;
            if (url.scheme == "file" && url.host_kind == HostKind::empty) return std::nullopt;
          }
          set_scheme(buffer);
          if (overriding) {
            if (url.port == default_port(url.scheme)) url.port = -1;
            return std::nullopt;
          }
          buffer.clear();
          if (url.scheme == "file") {
            state = S::file;
          } else if (special && base && base->scheme == url.scheme) {
            state = S::special_relative_or_authority;
          } else if (special) {
            state = S::special_authority_slashes;
          } else if (remaining().starts_with('/')) {
            state = S::path_or_authority;
            ++pointer;
          } else {
            url.opaque_path = true;
            url.path.clear();
            state = S::opaque_path;
          }
        } else if (!overriding) {
          buffer.clear();
          state = S::no_scheme;
          pointer = -1;
        } else {
          return UrlError::invalid_scheme;
        }
        break;

      case S::no_scheme:
        if (!base || (base->opaque_path && c != '#')) return UrlError::relative_url_without_base;
        if (base->opaque_path) {
          set_scheme(base->scheme);
          url.opaque_path = true;
          url.path = base->path;
          url.has_query = base->has_query;
          url.query = base->query;
          begin_fragment();
        } else {
          state = base->scheme == "file" ? S::file : S::relative;
          --pointer;
        }
        break;

      case S::special_relative_or_authority:
        if (c == '/' && remaining().starts_with('/')) {
          state = S::special_authority_ignore_slashes;
          ++pointer;
        } else {
          state = S::relative;
          --pointer;
        }
        break;

      case S::path_or_authority:
        if (c == '/') {
          state = S::authority;
        } else {
          state = S::path;
          --pointer;
        }
        break;

      case S::relative:
        set_scheme(base->scheme);
        if (c == '/' || (special && c == '\\')) {
          state = S::relative_slash;
        } else {
          copy_authority(url, *base);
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
            shorten_path(url);
            state = S::path;
            --pointer;
          }
        }
        break;

      case S::relative_slash:
        if (special && (c == '/' || c == '\\')) {
          state = S::special_authority_ignore_slashes;
        } else if (c == '/') {
          state = S::authority;
        } else {
          copy_authority(url, *base);
          state = S::path;
          --pointer;
        }
        break;

      case S::special_authority_slashes:
        state = S::special_authority_ignore_slashes;
        if (c == '/' && remaining().starts_with('/'))
          ++pointer;
        else
          --pointer;
        break;

      case S::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state = S::authority;
          --pointer;
        }
        break;

      case S::authority:
        if (c == '@') {
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char b : buffer) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            percent_encode_append(password_token_seen ? url.password : url.username,
                                  static_cast<unsigned char>(b), EncodeSet::userinfo);
          }
          buffer.clear();
        } else if (c == END || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return UrlError::empty_host;
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = S::host;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case S::host:
      case S::hostname:
        if (overriding && url.scheme == "file") {
          --pointer;
          state = S::file_host;
        } else if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return UrlError::empty_host;
          if (state_override == S::hostname) return UrlError::invalid_host_character;
          if (auto failure = set_host(url, buffer)) return failure;
          buffer.clear();
          state = S::port;
        } else if (c == END || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --pointer;
          if (special && buffer.empty()) return UrlError::empty_host;
          if (overriding && buffer.empty() && (url.includes_credentials() || url.port >= 0))
            return UrlError::empty_host;
          if (auto failure = set_host(url, buffer)) return failure;
          buffer.clear();
          state = S::path_start;
          if (overriding) return std::nullopt;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case S::port:
        if (is_digit(c)) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == END || c == '/' || c == '?' || c == '#' || (special && c == '\\') || overriding) {
          if (!buffer.empty()) {
            std::int32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + (d - '0');
              if (port > 65535) return UrlError::port_out_of_range;
            }
            url.port = port == default_port(url.scheme) ? -1 : port;
            buffer.clear();
            if (overriding) return std::nullopt;
          }
          if (overriding) return UrlError::invalid_port;
          state = S::path_start;
          --pointer;
        } else {
          return UrlError::invalid_port;
        }
        break;

      case S::file:
        set_scheme("file");
        url.host_kind = HostKind::empty;
        url.host.clear();
        if (c == '/' || c == '\\') {
          state = S::file_slash;
        } else if (base && base->scheme == "file") {
          url.host_kind = base->host_kind;
          url.host = base->host;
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
            if (!starts_with_windows_drive_letter(rest_from(pointer)))
              shorten_path(url);
            else
              url.path.clear();
            state = S::path;
            --pointer;
          }
        } else {
          state = S::path;
          --pointer;
        }
        break;

      case S::file_slash:
        if (c == '/' || c == '\\') {
          state = S::file_host;
        } else {
          if (base && base->scheme == "file") {
            url.host_kind = base->host_kind;
            url.host = base->host;
            if (!starts_with_windows_drive_letter(rest_from(pointer)) &&
                first_segment_is_normalized_drive_letter(base->path))
              url.path.append(base->path.substr(0, 3));
          }
          state = S::path;
          --pointer;
        }
        break;

      case S::file_host:
        if (c == END || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (!overriding && is_windows_drive_letter(buffer)) {
            state = S::path;  // the buffer starts the path
          } else if (buffer.empty()) {
            url.host_kind = HostKind::empty;
            url.host.clear();
            if (overriding) return std::nullopt;
            state = S::path_start;
          } else {
            if (auto failure = set_host(url, buffer)) return failure;
            if (url.host == "localhost") {
              url.host_kind = HostKind::empty;
              url.host.clear();
            }
            if (overriding) return std::nullopt;
            buffer.clear();
            state = S::path_start;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case S::path_start:
        if (special) {
          state = S::path;
          if (c != '/' && c != '\\') --pointer;
        } else if (!overriding && c == '?') {
          begin_query();
        } else if (!overriding && c == '#') {
          begin_fragment();
        } else if (c != END) {
          state = S::path;
          if (c != '/') --pointer;
        } else if (overriding && url.host_kind == HostKind::none) {
          url.path.push_back('/');
        }
        break;

      case S::path: {
        const bool slash = c == '/' || (special && c == '\\');
        if (c == END || slash || (!overriding && (c == '?' || c == '#'))) {
          if (is_double_dot(buffer)) {
            shorten_path(url);
            if (!slash) url.path.push_back('/');
          } else if (is_single_dot(buffer)) {
            if (!slash) url.path.push_back('/');
          } else {
            if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
            url.path.push_back('/');
            url.path.append(buffer);
          }
          buffer.clear();
          if (c == '?') begin_query();
          if (c == '#') begin_fragment();
        } else {
          percent_encode_append(buffer, static_cast<unsigned char>(c), EncodeSet::path);
        }
        break;
      }

      case S::opaque_path:
        if (c == '?') {
          begin_query();
        } else if (c == '#') {
          begin_fragment();
        } else if (c == ' ') {
          // A space just before the query or fragment is encoded so that it survives.
          std::string_view rest = remaining();
          url.path.append(rest.starts_with('?') || rest.starts_with('#') ? "%20" : " ");
        } else if (c != END) {
          percent_encode_append(url.path, static_cast<unsigned char>(c), EncodeSet::c0_control);
        }
        break;

      case S::query:
        if (c == '#' && !overriding) {
          begin_fragment();
        } else if (c != END) {
          percent_encode_append(url.query, static_cast<unsigned char>(c),
                                special ? EncodeSet::special_query : EncodeSet::query);
        }
        break;

      case S::fragment:
        if (c != END) percent_encode_append(url.fragment, static_cast<unsigned char>(c), EncodeSet::fragment);
        break;
    }
    if (pointer >= size) break;
  }
  return std::nullopt;
}

}  // namespace webshell::detail
