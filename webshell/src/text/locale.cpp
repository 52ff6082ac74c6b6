/*
 * Turns the locale set in the environment into a language tag, so that "sv_SE.UTF-8@euro" becomes
 * "sv-SE", or into nothing when no language is named.
 */
#include "webshell/text/locale.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace webshell {

std::optional<std::string> current_locale() {
  std::string_view value;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* set = std::getenv(name);
    // An empty variable counts as unset, and the search goes on to the next name.
    if (set != nullptr && *set != '\0') {
      value = set;
      break;
    }
  }
  // language[_territory][.codeset][@modifier]: only language and territory name a language.
  value = value.substr(0, value.find_first_of(".@"));
  if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
  std::string tag(value);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

}  // namespace webshell
