#include "gtk/application/spelling.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "gtk/glib_ownership.hpp"
#include "text/spelling_languages.hpp"

namespace webshell::gtk {
namespace {

// Where the engine's spelling library finds the system's hunspell dictionaries.
constexpr const char* DICTIONARY_FOLDERS[] = {"/usr/share/hunspell", "/usr/share/myspell"};

// The names of the dictionaries there ("en_US" for en_US.dic), sorted, so that a language
// alone always takes the same region.
std::vector<std::string> installed_dictionaries() {
  std::vector<std::string> names;
  for (const char* folder : DICTIONARY_FOLDERS) {
    const std::unique_ptr<GDir, Release<g_dir_close>> dir(g_dir_open(folder, 0, nullptr));
    if (!dir) continue;
    while (const char* file = g_dir_read_name(dir.get())) {
      const std::string_view name(file);
      if (name.size() > 4 && name.ends_with(".dic")) names.emplace_back(name.substr(0, name.size() - 4));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void check_spelling(WebKitWebContext* context) {
  const std::vector<std::string> dictionaries =
      detail::spelling_dictionaries(detail::user_languages(), installed_dictionaries());
  if (dictionaries.empty()) return;
  std::vector<const char*> names;
  for (const std::string& name : dictionaries) names.push_back(name.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace webshell::gtk
