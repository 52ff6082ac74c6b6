#pragma once

#include <string>
#include <vector>

// Which spelling dictionaries text fields are checked with.
namespace webshell::detail {

// The user's languages in their order of preference, as locale names such as "sv_SE" or "pl":
// the list in LANGUAGE (colon-separated) when it is set, then the language of the locale
// (LC_ALL, LC_MESSAGES, LANG). Codesets and modifiers are dropped; "C" and "POSIX" name none.
std::vector<std::string> user_languages();

// The dictionaries of `installed` (names such as "en_US", "sv_SE") that check the user's
// `languages`, in the user's order and each once: a language with its region takes that
// dictionary, else another region's of the same language; a language alone takes the first
// of its regions (in the order of `installed`). A language with no dictionary is skipped.
std::vector<std::string> spelling_dictionaries(const std::vector<std::string>& languages,
                                               const std::vector<std::string>& installed);

}  // namespace webshell::detail
