#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webshell/url/url.hpp"

namespace webshell::detail {

// The URL Standard's URL record while the parser fills it in. Strings hold the
// serialised forms: the host as it is written in a URL, the path as "/a/b" (a list
// path) or as itself (an opaque path).
struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  HostKind host_kind = HostKind::none;
  std::string host;
  std::int32_t port = -1;  // -1: none
  bool opaque_path = false;
  std::string path;
  bool has_query = false;
  std::string query;
  bool has_fragment = false;
  std::string fragment;

  void clear();  // keeps the strings' storage for the next parse
  bool is_special() const;
  bool includes_credentials() const { return !username.empty() || !password.empty(); }
};

// A parsed URL as the parser reads it when it is the base of another parse.
struct UrlView {
  std::string_view scheme, username, password;
  HostKind host_kind = HostKind::none;
  std::string_view host;
  std::int32_t port = -1;
  bool opaque_path = false;
  std::string_view path;
  bool has_query = false;
  std::string_view query;
};

UrlView view_of(const Url& url);

// The parser's states, named as in the URL Standard; a state override starts the
// parser in one of them to canonicalise a single component.
enum class ParserState : std::uint8_t {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  hostname,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// The basic URL parser. Without a state override `url` must be clear; with one, `url`
// is the record whose component is being set. `buffer` is scratch space, passed in so
// that repeated parses reuse its storage. Returns the failure, or nothing on success.
std::optional<UrlError> run_basic_parser(std::string_view input, const UrlView* base, UrlRecord& url,
                                         std::optional<ParserState> state_override, std::string& buffer);

bool is_special_scheme(std::string_view scheme);
std::int32_t default_port(std::string_view scheme);  // -1 when the scheme has none

// Builds the immutable Url from a finished record.
class UrlAccess {
 public:
  static Url make(const UrlRecord& record);
};

}  // namespace webshell::detail
