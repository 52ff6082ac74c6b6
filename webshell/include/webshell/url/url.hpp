#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webshell/base/result.hpp"

namespace webshell {

namespace detail {
class UrlAccess;
}

// Why a text is not a URL. Each stands for one or more of the URL Standard's failures.
enum class UrlError : std::uint8_t {
  relative_url_without_base,  // no scheme, and no base to resolve against
  invalid_scheme,             // only when a single component is canonicalised
  empty_host,
  invalid_host_character,    // in a host of a non-special scheme
  invalid_domain_character,  // in a domain, after IDNA processing
  invalid_domain_name,       // IDNA processing failed
  invalid_ipv4_address,
  invalid_ipv6_address,
  invalid_port,
  port_out_of_range,
};

std::string_view to_string(UrlError error);
inline std::string_view describe(UrlError error) {
  return to_string(error);
}

enum class HostKind : std::uint8_t { none, domain, ipv4, ipv6, opaque, empty };

// A URL parsed by the WHATWG URL Standard. Immutable: the serialisation is kept whole
// and the components are views into it, so a parse allocates about once.
class Url {
 public:
  // Parses `input` as an absolute URL, or relative to `base` when one is given; on
  // failure, the reason.
  static Result<Url, UrlError> parse(std::string_view input, const Url* base = nullptr);

  const std::string& href() const { return href_; }
  std::string_view scheme() const { return slice(0, scheme_end_); }
  std::string_view username() const { return slice(username_begin_, username_end_); }
  std::string_view password() const { return slice(password_begin_, password_end_); }
  HostKind host_kind() const { return host_kind_; }
  std::string_view host() const { return slice(host_begin_, host_end_); }  // serialised; "" when none
  std::optional<std::uint16_t> port() const { return port_; }
  bool has_opaque_path() const { return opaque_path_; }
  std::string_view path() const { return slice(path_begin_, path_end_); }  // serialised
  std::optional<std::string_view> query() const;                           // without "?"
  std::optional<std::string_view> fragment() const;                        // without "#"

  bool is_special() const;
  // The serialised origin: "scheme://host[:port]", or "null" for an opaque origin.
  std::string origin() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class detail::UrlAccess;
  Url() = default;
  std::string_view slice(std::uint32_t begin, std::uint32_t end) const {
    return std::string_view(href_).substr(begin, end - begin);
  }

  std::string href_;
  std::uint32_t scheme_end_ = 0;
  std::uint32_t username_begin_ = 0, username_end_ = 0;
  std::uint32_t password_begin_ = 0, password_end_ = 0;
  std::uint32_t host_begin_ = 0, host_end_ = 0;
  std::uint32_t path_begin_ = 0, path_end_ = 0;
  std::uint32_t query_end_ = 0;  // the query runs from path_end_ + 1 when there is one
  std::optional<std::uint16_t> port_;
  HostKind host_kind_ = HostKind::none;
  bool opaque_path_ = false;
  bool has_query_ = false;
  bool has_fragment_ = false;
};

}  // namespace webshell
