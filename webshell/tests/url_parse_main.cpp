// url-parse: prints how the shell's URL parser reads an address, as one JSON object with
// the field names of the URL conformance data, or {"failure": true}.
//
//   url-parse <address> [<base>]
//
// Exit status: 0 for a URL, 1 when the text is not one, 2 for a wrong command line.
#include <cstdio>
#include <string>

#include "url_fields.hpp"
#include "webshell/url/url.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: url-parse <address> [<base>]\n", stderr);
    return 2;
  }
  std::optional<webshell::Url> base;
  if (argc == 3)
    if (auto parsed = webshell::Url::parse(argv[2])) base = *std::move(parsed);
  std::optional<webshell::Url> url;
  if (argc == 2 || base)
    if (auto parsed = webshell::Url::parse(argv[1], base ? &*base : nullptr)) url = *std::move(parsed);
  nlohmann::ordered_json out =
      url ? webshell::testing::url_fields(*url) : nlohmann::ordered_json{{"failure", true}};
  std::puts(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  return url ? 0 : 1;
}
