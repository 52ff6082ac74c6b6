/*
 * Works out which installed dictionaries suit the user. The environment's language list and the
 * current locale are brought to one form of name, which is then matched against the installed
 * names, first exactly and then by language alone. Both results are built through add_once, which
 * keeps them in order and free of duplicates.
 */
#include "text/spelling_languages.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "webshell/text/locale.hpp"

namespace webshell::detail {
namespace {

// "sv_SE.UTF-8@euro" and "sv-SE" alike give "sv_SE".
std::string locale_name(std::string_view value) {
  std::string name(value.substr(0, value.find_first_of(".@")));
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::string_view language_of(std::string_view name) {
  return name.substr(0, name.find('_'));
}

void add_once(std::vector<std::string>& list, std::string name) {
  // A repeated name keeps its first, most preferred place.
  if (!name.empty() && name != "C" && name != "POSIX" &&
      std::find(list.begin(), list.end(), name) == list.end())
    list.push_back(std::move(name));
}

}  // namespace

std::vector<std::string> user_languages() {
  std::vector<std::string> languages;
  if (const char* list = std::getenv("LANGUAGE"); list != nullptr) {
    std::string_view rest(list);
    while (!rest.empty()) {
      // For "sv:pl" the first pass takes "sv" and drops three characters, and the second takes
      // "pl". Both caps cover the last entry, which has no colon after it. An empty entry, as in
      // "sv::pl", is dropped by add_once.
      const std::size_t end = std::min(rest.find(':'), rest.size());
      add_once(languages, locale_name(rest.substr(0, end)));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  if (std::optional<std::string> locale = current_locale()) add_once(languages, locale_name(*locale));
  return languages;
}

std::vector<std::string> spelling_dictionaries(const std::vector<std::string>& languages,
                                               const std::vector<std::string>& installed) {
  std::vector<std::string> chosen;
  for (const std::string& wanted : languages) {
    auto exact = std::find(installed.begin(), installed.end(), wanted);
    // With only "en_US" installed, "en_GB" and "en_AU" both fall back to it, and it is still
    // listed once.
    auto same_language = std::find_if(installed.begin(), installed.end(), [&](const std::string& name) {
      return language_of(name) == language_of(wanted);
    });
    if (exact != installed.end())
      add_once(chosen, *exact);
    else if (same_language != installed.end())
      add_once(chosen, *same_language);
  }
  return chosen;
}

}  // namespace webshell::detail
