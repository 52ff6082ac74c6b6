#include "canonicalize.hpp"

#include "text/percent_encode.hpp"
#include "url_record.hpp"
#include "webshell/url/url_pattern.hpp"

namespace webshell::detail {
namespace {

// The record of "https://dummy.invalid/", on which one part at a time is set.
UrlRecord dummy_url() {
  // Assigned from std::string: GCC 12 gives a false -Wrestrict for a literal at -O3.
  UrlRecord url;
  url.scheme = std::string("https");
  url.host_kind = HostKind::domain;
  url.host = std::string("dummy.invalid");
  url.path = std::string("/");
  return url;
}

void run(std::string_view value, UrlRecord& url, ParserState state, std::string_view part) {
  std::string buffer;
  if (auto failure = run_basic_parser(value, nullptr, url, state, buffer))
    throw UrlPatternError("invalid " + std::string(part) + " \"" + std::string(value) +
                          "\": " + std::string(to_string(*failure)));
}

std::string userinfo(std::string_view value) {
  std::string out;
  percent_encode_append(out, value, EncodeSet::userinfo);
  return out;
}

}  // namespace

std::string canonicalize_protocol(std::string_view value) {
  if (value.empty()) return {};
  auto url = Url::parse(std::string(value) + "://dummy.test");
  if (!url)
    throw UrlPatternError("invalid protocol \"" + std::string(value) +
                          "\": " + std::string(to_string(url.error())));
  return std::string(url->scheme());
}

std::string canonicalize_username(std::string_view value) {
  return userinfo(value);
}
std::string canonicalize_password(std::string_view value) {
  return userinfo(value);
}

std::string canonicalize_hostname(std::string_view value) {
  if (value.empty()) return {};
  UrlRecord url = dummy_url();
  run(value, url, ParserState::hostname, "hostname");
  return url.host;
}

std::string canonicalize_ipv6_hostname(std::string_view value) {
  std::string out;
  for (char c : value) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '[' && c != ']' && c != ':')
      throw UrlPatternError("invalid IPv6 hostname \"" + std::string(value) + "\"");
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

std::string canonicalize_port(std::string_view value, std::optional<std::string_view> protocol) {
  if (value.empty()) return {};
  // Without a protocol no port is the default one, so "443" stays as written.
  UrlRecord url;
  if (protocol) url.scheme = *protocol;
  run(value, url, ParserState::port, "port");
  return url.port >= 0 ? std::to_string(url.port) : std::string();
}

std::string canonicalize_pathname(std::string_view value) {
  if (value.empty()) return {};
  // A path that does not start with "/" is parsed behind "/-" so that its first
  // segment cannot be taken for a dot segment or a drive letter, then cut loose again.
  const bool leading_slash = value.starts_with('/');
  std::string modified = leading_slash ? std::string(value) : "/-" + std::string(value);
  UrlRecord url = dummy_url();
  url.path.clear();
  run(modified, url, ParserState::path_start, "pathname");
  if (leading_slash) return url.path;
  return url.path.size() > 2 ? url.path.substr(2) : std::string();
}

std::string canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return {};
  UrlRecord url;
  url.opaque_path = true;
  run(value, url, ParserState::opaque_path, "pathname");
  return url.path;
}

std::string canonicalize_search(std::string_view value) {
  if (value.empty()) return {};
  UrlRecord url = dummy_url();
  url.has_query = true;
  run(value, url, ParserState::query, "search");
  return url.query;
}

std::string canonicalize_hash(std::string_view value) {
  if (value.empty()) return {};
  UrlRecord url = dummy_url();
  url.has_fragment = true;
  run(value, url, ParserState::fragment, "hash");
  return url.fragment;
}

}  // namespace webshell::detail
