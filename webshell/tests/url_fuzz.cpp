// libFuzzer target: addresses and patterns come from pages and the environment, so the
// parser, the pattern compiler and the globs must take any bytes without a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "webshell/glob.hpp"
#include "webshell/url.hpp"
#include "webshell/url_pattern.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const auto base = webshell::Url::parse("https://app.example/dir/page?q#f");
  if (auto url = webshell::Url::parse(text, &*base)) {
    // A serialisation parses back to itself.
    auto again = webshell::Url::parse(url->href());
    if (!again || again->href() != url->href()) __builtin_trap();
    (void)url->origin();
  }
  try {
    auto pattern = webshell::UrlPattern::compile(text, std::string_view("https://app.example/"));
    (void)pattern.test(*base);
  } catch (const webshell::UrlPatternError&) {
  }
  (void)webshell::Glob::url_scope(text).matches("https://app.example/dir/page");
  return 0;
}
