/*
 * Turns the parser's record into a `Url`: one serialised string plus the offsets that its
 * accessors slice. Parsing clears a record kept per thread, lets the basic parser fill it, against
 * views of the base if there is one, and then writes it out in a single pass. The result copies
 * what it needs, so the record is free for the next parse. Origins are not stored but built on
 * request.
 */
#include "webshell/url/url.hpp"

#include "url_record.hpp"

namespace webshell {
namespace detail {

// Since Url::parse reuses one record, a field not reset here would leak from one URL into the
// next.
void UrlRecord::clear() {
  scheme.clear();
  username.clear();
  password.clear();
  host_kind = HostKind::none;
  host.clear();
  port = -1;
  opaque_path = false;
  path.clear();
  has_query = false;
  query.clear();
  has_fragment = false;
  fragment.clear();
}

bool UrlRecord::is_special() const {
  return is_special_scheme(scheme);
}

bool is_special_scheme(std::string_view scheme) {
  // "file" is special but has no default port, so it is tested by name.
  return scheme == "file" || default_port(scheme) >= 0;
}

std::int32_t default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  // The record uses the same -1 for "no port", so comparing a port with this value works for
  // schemes without a default too.
  return -1;
}

UrlView view_of(const Url& url) {
  UrlView v;
  v.scheme = url.scheme();
  v.username = url.username();
  v.password = url.password();
  v.host_kind = url.host_kind();
  v.host = url.host();
  v.port = url.port() ? *url.port() : -1;
  v.opaque_path = url.has_opaque_path();
  v.path = url.path();
  v.has_query = url.query().has_value();
  v.query = url.query().value_or("");
  return v;
}

Url UrlAccess::make(const UrlRecord& r) {
  Url url;
  std::string& out = url.href_;
  auto here = [&] { return static_cast<std::uint32_t>(out.size()); };
  std::string port_text = r.port >= 0 ? std::to_string(r.port) : std::string();
  // The 8 covers the separators at their most: ":", "//", ":", "@", ":", "?" and "#".
  out.reserve(r.scheme.size() + r.username.size() + r.password.size() + r.host.size() + port_text.size() +
              r.path.size() + r.query.size() + r.fragment.size() + 8);

  out += r.scheme;
  url.scheme_end_ = here();
  out += ':';
  if (r.host_kind != HostKind::none) {
    out += "//";
    url.username_begin_ = here();
    out += r.username;
    url.username_end_ = url.password_begin_ = url.password_end_ = here();
    if (!r.password.empty()) {
      out += ':';
      url.password_begin_ = here();
      out += r.password;
      url.password_end_ = here();
    }
    if (r.includes_credentials()) out += '@';
    url.host_begin_ = here();
    out += r.host;
    url.host_end_ = here();
    if (r.port >= 0) {
      out += ':';
      out += port_text;
    }
  } else {
    url.username_begin_ = url.username_end_ = url.password_begin_ = url.password_end_ = here();
    url.host_begin_ = url.host_end_ = here();
    // Without "/." a path starting with an empty segment would read as a host.
    if (!r.opaque_path && r.path.starts_with("//")) out += "/.";
  }
  // Taken after any "/.", which therefore belongs to the href but not to the path.
  url.path_begin_ = here();
  out += r.path;
  // Without a query its end equals the path's end, so a "#" stands at `query_end_` in either case
  // and fragment() can rely on that.
  url.path_end_ = url.query_end_ = here();
  if (r.has_query) {
    out += '?';
    out += r.query;
    url.query_end_ = here();
  }
  if (r.has_fragment) {
    out += '#';
    out += r.fragment;
  }
  // The parser refuses ports above 65535, so the value fits.
  if (r.port >= 0) url.port_ = static_cast<std::uint16_t>(r.port);
  url.host_kind_ = r.host_kind;
  url.opaque_path_ = r.opaque_path;
  url.has_query_ = r.has_query;
  url.has_fragment_ = r.has_fragment;
  return url;
}

}  // namespace detail

std::string_view to_string(UrlError error) {
  switch (error) {
    case UrlError::relative_url_without_base: return "relative URL without a base";
    case UrlError::invalid_scheme: return "invalid scheme";
    case UrlError::empty_host: return "empty host";
    case UrlError::invalid_host_character: return "invalid host character";
    case UrlError::invalid_domain_character: return "invalid domain character";
    case UrlError::invalid_domain_name: return "invalid international domain name";
    case UrlError::invalid_ipv4_address: return "invalid IPv4 address";
    case UrlError::invalid_ipv6_address: return "invalid IPv6 address";
    case UrlError::invalid_port: return "invalid port number";
    case UrlError::port_out_of_range: return "port number out of range";
  }
  // Reached only by a value outside the listed enumerators.
  return "invalid URL";
}

Result<Url, UrlError> Url::parse(std::string_view input, const Url* base) {
  // The record and buffer keep their storage from one parse to the next on a thread.
  thread_local detail::UrlRecord record;
  thread_local std::string buffer;
  record.clear();
  std::optional<detail::UrlView> base_view;
  if (base) base_view = detail::view_of(*base);
  // An empty optional means success. After a failure the record may be half filled, which the
  // clear() of the next parse makes good.
  if (auto failure =
          detail::run_basic_parser(input, base_view ? &*base_view : nullptr, record, std::nullopt, buffer)) {
    return *failure;
  }
  return detail::UrlAccess::make(record);
}

std::optional<std::string_view> Url::query() const {
  if (!has_query_) return std::nullopt;
  // The one skips the "?".
  return slice(path_end_ + 1, query_end_);
}

std::optional<std::string_view> Url::fragment() const {
  if (!has_fragment_) return std::nullopt;
  return std::string_view(href_).substr(query_end_ + 1);
}

bool Url::is_special() const {
  return detail::is_special_scheme(scheme());
}

std::string Url::origin() const {
  std::string_view s = scheme();
  if (s == "blob") {
    // A blob URL carries the origin of the URL in its path, when that is an http(s) URL.
    auto inner = Url::parse(path());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  if (!is_special() || s == "file") return "null";
  std::string out(s);
  out += "://";
  out += host();
  if (port_) {
    out += ':';
    out += std::to_string(*port_);
  }
  return out;
}

}  // namespace webshell
