#pragma once

#include <string>
#include <string_view>

namespace orvantis::signin {

// The one-paragraph page the browser gets from the loopback listener, centred on the
// screen. `language` and `message` go in as they are, without HTML escaping: they are only
// ever the fixed texts of this file.
std::string render_loopback_page(std::string_view language, std::string_view message);

// The completion page for a locale tag such as "sv-SE", "en_US" or "pl": Swedish or Polish
// when the tag's language part (before the first "-" or "_", ASCII case ignored) is "sv"
// or "pl", English for anything else, an empty tag included.
std::string completion_page_for(std::string_view locale);

// The completion page in the operating system's language, asked for anew on every call.
std::string loopback_done_html();

// The page for every request that completes nothing; English whatever the locale.
std::string ignored_page();

}  // namespace orvantis::signin
