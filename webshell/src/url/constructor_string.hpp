#pragma once

#include <string_view>

#include "webshell/url/url_pattern.hpp"

namespace webshell::detail {

// The URL Pattern Standard's "parse a constructor string": splits a pattern written as
// a URL ("https://*.example.com/docs/*?q#f") into its parts, leaving out those the text
// does not reach. A pattern that names a host but no port gets the empty port: the
// default one.
UrlPatternInit parse_constructor_string(std::string_view input);

}  // namespace webshell::detail
