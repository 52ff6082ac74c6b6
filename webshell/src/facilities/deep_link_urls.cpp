#include "facilities/deep_link_urls.hpp"

#include <algorithm>
#include <optional>

#include "webshell/url/url.hpp"

namespace webshell::detail {
namespace {

bool same_scheme(std::string_view parsed, std::string_view configured) {
  // The parser has lowered the URL's scheme already; a configured one may be written in any case.
  return std::ranges::equal(parsed, configured, [](char a, char b) {
    return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
  });
}

}  // namespace

std::vector<std::string> deep_link_urls(const std::vector<std::string>& args,
                                        const std::vector<std::string>& schemes) {
  std::vector<std::string> urls;
  for (std::size_t i = 1; i < args.size(); ++i) {
    auto url = Url::parse(args[i]);
    if (!url) continue;
    for (const std::string& scheme : schemes) {
      if (same_scheme(url->scheme(), scheme)) {
        urls.push_back(url->href());
        break;
      }
    }
  }
  return urls;
}

}  // namespace webshell::detail
