#pragma once

#include <optional>
#include <string>

namespace webshell {

// The user's preferred language as a language tag such as "sv-SE" or "pl", read anew on
// every call from LC_ALL, then LC_MESSAGES, then LANG (the first one set to a non-empty
// value wins, as for the C library's message catalogue). Codeset and modifier are dropped
// and "_" becomes "-": "sv_SE.UTF-8@euro" gives "sv-SE". Nothing when none is set or the
// locale is "C" or "POSIX", which name no language.
std::optional<std::string> current_locale();

}  // namespace webshell
