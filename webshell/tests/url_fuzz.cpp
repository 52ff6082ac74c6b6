// libFuzzer target: addresses and patterns come from pages and the environment, so the
// parser, the pattern compiler and matcher, and the globs must take any bytes without a
// fault. The input is read whole as one address or pattern, and also line by line: the
// first line a pattern, the second an address it is matched against, and the first eight
// a pattern's eight components given one by one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/text/glob.hpp"
#include "webshell/url/url.hpp"
#include "webshell/url/url_pattern.hpp"

namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (lines.size() < webshell::URL_PARTS.size()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

template <typename Compile>
void try_pattern(Compile&& compile, std::string_view input) {
  try {
    const webshell::UrlPattern pattern = compile();
    (void)pattern.exec(input, std::string_view("https://app.example/dir/"));
  } catch (const webshell::UrlPatternError&) {
  }
}

}  // namespace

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
  try_pattern([&] { return webshell::UrlPattern::origin(text); }, "https://app.example/");
  (void)webshell::Glob::url_scope(text).matches("https://app.example/dir/page");

  const std::vector<std::string_view> lines = lines_of(text);
  const std::string_view input = lines.size() > 1 ? lines[1] : std::string_view();
  try_pattern(
      [&] { return webshell::UrlPattern::compile(lines[0], std::string_view("https://app.example/")); },
      input);
  webshell::UrlPatternInit init;
  for (std::size_t i = 0; i < lines.size(); ++i) init[webshell::URL_PARTS[i]] = std::string(lines[i]);
  try_pattern([&] { return webshell::UrlPattern::compile(init); }, input);
  return 0;
}
