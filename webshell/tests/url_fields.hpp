#pragma once

#include <nlohmann/json.hpp>

#include "webshell/url/url.hpp"

namespace webshell::testing {

// The components of a URL as a page's URL object shows them, under the field names of
// the URL conformance data: href, origin, protocol, username, password, host, hostname,
// port, pathname, search, hash.
nlohmann::ordered_json url_fields(const Url& url);

}  // namespace webshell::testing
