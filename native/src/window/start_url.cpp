/*
 * The overload without parameters reads the environment and passes a view on; the other parses
 * that, then the default, and does not return if the default fails too.
 */
#include "window/start_url.hpp"

#include <cstdio>
#include <cstdlib>

#include "build_settings.hpp"
#include "webshell/text/utf8.hpp"

namespace orvantis {

// Initialised at run time, so a static initialiser in another file must not rely on it.
const std::string DEFAULT_START_URL = std::string("https://") + build_settings::PRODUCT_HOST + "/dashboard";

webshell::Url resolve_start_url(std::optional<std::string_view> variable, std::string_view default_url) {
  if (variable)
    if (auto url = webshell::Url::parse(*variable)) return *std::move(url);
  auto url = webshell::Url::parse(default_url);
  if (url) return *std::move(url);
  // Only an edited build setting gets here; there is no address to fall back to.
  std::fprintf(stderr, "valid default url: %s\n", std::string(to_string(url.error())).c_str());
  std::exit(101);
}

webshell::Url resolve_start_url() {
  std::optional<std::string_view> variable;
  // The view borrows the environment's text, which must stay unchanged until it is parsed.
  if (const char* value = std::getenv(START_URL_VARIABLE); value && webshell::is_valid_utf8(value))
    variable = value;
  return resolve_start_url(variable, DEFAULT_START_URL);
}

}  // namespace orvantis
