#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "webshell/url/url.hpp"

namespace orvantis {

// Environment variable that overrides the main window's start address.
inline constexpr const char* START_URL_VARIABLE = "VELQ_DESKTOP_URL";

// The /dashboard page of the product web service, over HTTPS on the default port.
extern const std::string DEFAULT_START_URL;

// The address the main window loads: the value of VELQ_DESKTOP_URL when it is valid
// UTF-8 and parses as an absolute URL (taken exactly as read; the URL rules themselves
// drop outer spaces and lower-case scheme and host), DEFAULT_START_URL otherwise,
// without a word. Ends the process with "valid default url: " and the parser's reason
// if the default itself does not parse.
webshell::Url resolve_start_url();

// The same choice for a given variable value (nothing: absent or not UTF-8) and default.
webshell::Url resolve_start_url(std::optional<std::string_view> variable, std::string_view default_url);

}  // namespace orvantis
