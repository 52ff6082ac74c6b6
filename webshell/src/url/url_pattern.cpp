/*
 * Compiles URL patterns into eight component matchers and runs addresses against them. The compile
 * and origin entry points each build a UrlPatternInit and hand it to compile_init, which merges in
 * the base URL through process_init, turns unset parts into wildcards and compiles each part.
 * Matching reduces an address to eight string views, either from a parsed Url or from an init
 * processed as an address, and match_parts compares them one by one. Both arrays are indexed by
 * the UrlPart value, so that enum, the name table and parts_of must keep the same order. Bad
 * patterns throw UrlPatternError, while bad input to exec gives an empty result.
 */
#include "webshell/url/url_pattern.hpp"

#include "canonicalize.hpp"
#include "constructor_string.hpp"
#include "pattern_component.hpp"
#include "url_record.hpp"

namespace webshell {

// Built once by compile_init and then reached only through a pointer to const. The source is kept
// for source() and plays no part in matching.
struct UrlPattern::Compiled {
  std::string source;
  std::array<detail::PatternComponent, 8> parts;
};

namespace {

using detail::PatternComponent;

std::size_t at(UrlPart p) {
  return static_cast<std::size_t>(p);
}

enum class InitType { pattern, url };

// The comparison is textual: "443" equals the default of https, "0443" does not. A negative
// default means the scheme has none, so the answer is false.
bool is_default_port(std::string_view protocol, std::string_view port) {
  std::int32_t default_port = detail::default_port(protocol);
  return default_port >= 0 && port == std::to_string(default_port);
}

// Parts inherited from a base URL are literal text in a pattern, so they are escaped.
std::string from_base(std::string_view value, InitType type) {
  return type == InitType::pattern ? detail::escape_pattern_string(value) : std::string(value);
}

// A pattern may also write its leading slash escaped or as the start of a group, as in "{/a}?";
// for an address those characters have no such meaning.
bool is_absolute_pathname(std::string_view path, InitType type) {
  if (path.starts_with('/')) return true;
  if (type == InitType::url) return false;
  return path.starts_with("\\/") || path.starts_with("{/");
}

// The Standard's "process a URLPatternInit": fills parts from the base URL where the
// init does not reach them, then takes the init's own parts, canonicalised for an
// address and left as written for a pattern. An address starts from empty parts.
UrlPatternInit process_init(const UrlPatternInit& init, InitType type) {
  UrlPatternInit result;
  if (type == InitType::url)
    for (auto& part : result.parts) part = "";
  auto given = [&](std::initializer_list<UrlPart> parts) {
    for (UrlPart p : parts)
      if (init[p]) return true;
    return false;
  };
  using enum UrlPart;
  std::optional<Url> base;
  if (init.base_url) {
    auto parsed = Url::parse(*init.base_url);
    if (!parsed) throw UrlPatternError("invalid base URL \"" + *init.base_url + "\"");
    base = *std::move(parsed);
    if (!init[protocol]) result[protocol] = from_base(base->scheme(), type);
    // Credentials are inherited only for an address. In a pattern they stay unset and so become
    // wildcards in compile_init.
    if (type != InitType::pattern && !given({protocol, hostname, port, username}))
      result[username] = from_base(base->username(), type);
    if (type != InitType::pattern && !given({protocol, hostname, port, username, password}))
      result[password] = from_base(base->password(), type);
    if (!given({protocol, hostname})) result[hostname] = from_base(base->host(), type);
    // A base without a port yields an empty string rather than an unset part, so a pattern then
    // requires no port instead of accepting any.
    if (!given({protocol, hostname, port})) result[port] = base->port() ? std::to_string(*base->port()) : "";
    if (!given({protocol, hostname, port, pathname})) result[pathname] = from_base(base->path(), type);
    if (!given({protocol, hostname, port, pathname, search}))
      result[search] = from_base(base->query().value_or(""), type);
    if (!given({protocol, hostname, port, pathname, search, hash}))
      result[hash] = from_base(base->fragment().value_or(""), type);
  }
  const bool as_pattern = type == InitType::pattern;
  if (init[protocol]) {
    std::string_view value = *init[protocol];
    if (value.ends_with(':')) value.remove_suffix(1);
    result[protocol] = as_pattern ? std::string(value) : detail::canonicalize_protocol(value);
  }
  if (init[username])
    result[username] = as_pattern ? *init[username] : detail::canonicalize_username(*init[username]);
  if (init[password])
    result[password] = as_pattern ? *init[password] : detail::canonicalize_password(*init[password]);
  if (init[hostname])
    result[hostname] = as_pattern ? *init[hostname] : detail::canonicalize_hostname(*init[hostname]);
  // Read only after the protocol is settled from the init or the base, because the port and
  // pathname steps below depend on it.
  const std::string protocol_value = result[protocol].value_or("");
  if (init[port])
    result[port] = as_pattern ? *init[port] : detail::canonicalize_port(*init[port], protocol_value);
  if (init[pathname]) {
    std::string path = *init[pathname];
    // A relative path replaces everything after the base path's last slash: base "/a/b" with "c"
    // keeps "/a/" and gives "/a/c". If the base path has no slash, the path stays as given.
    if (base && !base->has_opaque_path() && !is_absolute_pathname(path, type)) {
      std::string base_path = from_base(base->path(), type);
      if (auto slash = base_path.rfind('/'); slash != std::string::npos)
        path = base_path.substr(0, slash + 1) + path;
    }
    // An empty protocol is handled like a special scheme, so the path is canonicalised as a
    // hierarchical one.
    if (!as_pattern)
      path = protocol_value.empty() || detail::is_special_scheme(protocol_value)
                 ? detail::canonicalize_pathname(path)
                 : detail::canonicalize_opaque_pathname(path);
    result[pathname] = std::move(path);
  }
  if (init[search]) {
    std::string_view value = *init[search];
    if (value.starts_with('?')) value.remove_prefix(1);
    result[search] = as_pattern ? std::string(value) : detail::canonicalize_search(value);
  }
  if (init[hash]) {
    std::string_view value = *init[hash];
    if (value.starts_with('#')) value.remove_prefix(1);
    result[hash] = as_pattern ? std::string(value) : detail::canonicalize_hash(value);
  }
  return result;
}

bool is_ipv6_hostname_pattern(std::string_view hostname) {
  return hostname.starts_with('[') || hostname.starts_with("\\[") || hostname.starts_with("{[");
}

std::shared_ptr<const UrlPattern::Compiled> compile_init(const UrlPatternInit& init, std::string source) {
  using enum UrlPart;
  UrlPatternInit processed = process_init(init, InitType::pattern);
  // From here on every part holds a value, which the dereferences below rely on.
  for (auto& part : processed.parts)
    if (!part) part = "*";
  // A parsed URL carries no port when it is the scheme's default, so "https" with port "443" must
  // be compiled with an empty port to match.
  if (is_default_port(*processed[protocol], *processed[port])) processed[port] = "";

  auto compiled = std::make_shared<UrlPattern::Compiled>();
  compiled->source = std::move(source);
  auto& parts = compiled->parts;
  auto set = [&](UrlPart p, const detail::EncodeCallback& encode, detail::ComponentOptions options = {}) {
    parts[at(p)] = PatternComponent::compile(*processed[p], encode, options);
  };
  set(protocol, detail::canonicalize_protocol);
  set(username, detail::canonicalize_username);
  set(password, detail::canonicalize_password);
  if (is_ipv6_hostname_pattern(*processed[hostname]))
    set(hostname, detail::canonicalize_ipv6_hostname);
  else
    set(hostname, detail::canonicalize_hostname);
  set(port, [](std::string_view v) { return detail::canonicalize_port(v); });
  // Needs the protocol component compiled above. The pattern is tested against each special
  // scheme, so "http{s}?" or "*" also selects the hierarchical pathname rules.
  bool special = false;
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"})
    special = special || parts[at(protocol)].match(scheme);
  if (special)
    set(pathname, detail::canonicalize_pathname, {"/"});
  else
    set(pathname, detail::canonicalize_opaque_pathname);
  set(search, detail::canonicalize_search);
  set(hash, detail::canonicalize_hash);
  return compiled;
}

// Matches every part; fills `result` (when given) with the inputs and groups.
bool match_parts(const UrlPattern::Compiled& compiled, const std::array<std::string_view, 8>& inputs,
                 UrlPatternMatch* result) {
  // Stops at the first part that fails, leaving the result partly filled; exec_parts discards it
  // in that case.
  for (UrlPart p : URL_PARTS) {
    if (!compiled.parts[at(p)].match(inputs[at(p)], result ? &(*result)[at(p)].groups : nullptr))
      return false;
    if (result) (*result)[at(p)].input = inputs[at(p)];
  }
  return true;
}

std::optional<UrlPatternMatch> exec_parts(const UrlPattern::Compiled& compiled,
                                          const std::array<std::string_view, 8>& inputs) {
  UrlPatternMatch result;
  if (!match_parts(compiled, inputs, &result)) return std::nullopt;
  return result;
}

// The components of an address as the matcher reads them; `port` holds the port's digits.
std::array<std::string_view, 8> parts_of(const Url& url, std::string& port) {
  // The returned array views this string, so the caller must keep it alive, unchanged, until
  // matching ends. An absent query or fragment reads the same as an empty one.
  port = url.port() ? std::to_string(*url.port()) : std::string();
  return {url.scheme(), url.username(), url.password(),           url.host(),
          port,         url.path(),     url.query().value_or(""), url.fragment().value_or("")};
}

}  // namespace

std::string_view to_string(UrlPart part) {
  static constexpr std::array<std::string_view, 8> names{"protocol", "username", "password", "hostname",
                                                         "port",     "pathname", "search",   "hash"};
  return names[at(part)];
}

UrlPattern UrlPattern::compile(std::string_view pattern, std::optional<std::string_view> base_url) {
  UrlPatternInit init = detail::parse_constructor_string(pattern);
  // Without a base URL a relative pattern such as "/a" has nothing to supply its scheme, so it is
  // refused here.
  if (!base_url && !init[UrlPart::protocol])
    throw UrlPatternError("URL pattern \"" + std::string(pattern) + "\" has no scheme and no base URL");
  if (base_url) init.base_url = std::string(*base_url);
  return UrlPattern(compile_init(init, std::string(pattern)));
}

UrlPattern UrlPattern::compile(const UrlPatternInit& init) {
  // Gives text such as "protocol=https hostname=a.com", in URL_PARTS order; the base URL is not
  // included.
  std::string source;
  for (UrlPart p : URL_PARTS)
    if (init[p])
      source += std::string(source.empty() ? "" : " ") + std::string(to_string(p)) + "=" + *init[p];
  return UrlPattern(compile_init(init, source));
}

UrlPattern UrlPattern::origin(std::string_view origin) {
  UrlPatternInit init = detail::parse_constructor_string(origin);
  auto& protocol = init[UrlPart::protocol];
  if (!protocol) throw UrlPatternError("origin pattern \"" + std::string(origin) + "\" has no scheme");
  // Schemes are compared lower-case anyway; lower-casing first lets "HTTPS://host:443"
  // drop its default port like "https://host:443" does.
  for (char& c : *protocol)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto match_anything_when_empty = [&](UrlPart p, bool slash_too) {
    auto& value = init[p];
    if (!value || value->empty() || (slash_too && *value == "/")) value.emplace(1, '*');
  };
  match_anything_when_empty(UrlPart::pathname, true);
  match_anything_when_empty(UrlPart::search, false);
  match_anything_when_empty(UrlPart::hash, false);
  return UrlPattern(compile_init(init, std::string(origin)));
}

bool UrlPattern::test(const Url& url) const {
  std::string port;
  return match_parts(*compiled_, parts_of(url, port), nullptr);
}

std::optional<UrlPatternMatch> UrlPattern::exec(const Url& url) const {
  std::string port;
  return exec_parts(*compiled_, parts_of(url, port));
}

// An unparsable base or input counts as no match and does not throw. The base is parsed first, so
// a bad one fails the call even when the input is absolute.
std::optional<UrlPatternMatch> UrlPattern::exec(std::string_view input,
                                                std::optional<std::string_view> base_url) const {
  std::optional<Url> base;
  if (base_url) {
    auto parsed = Url::parse(*base_url);
    if (!parsed) return std::nullopt;
    base = *std::move(parsed);
  }
  auto url = Url::parse(input, base ? &*base : nullptr);
  if (!url) return std::nullopt;
  return exec(*url);
}

std::optional<UrlPatternMatch> UrlPattern::exec(const UrlPatternInit& input) const {
  UrlPatternInit processed;
  // An invalid base URL, or a part whose canonicalisation throws this error, means no match. Other
  // exceptions pass through.
  try {
    processed = process_init(input, InitType::url);
  } catch (const UrlPatternError&) {
    return std::nullopt;
  }
  std::array<std::string_view, 8> parts;
  // The views point into processed, which must outlive the match. Each part has a value because
  // address processing starts them all as empty strings.
  for (UrlPart p : URL_PARTS) parts[at(p)] = *processed[p];
  return exec_parts(*compiled_, parts);
}

const std::string& UrlPattern::part(UrlPart p) const {
  return compiled_->parts[at(p)].pattern_string();
}
const std::string& UrlPattern::source() const {
  return compiled_->source;
}

}  // namespace webshell
