#include "text/spelling_languages.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using webshell::detail::spelling_dictionaries;
using webshell::detail::user_languages;
using List = std::vector<std::string>;

TEST(SpellingLanguages, TheUsersLanguagesPickInstalledDictionaries) {
  const List installed{"en_US", "pl_PL", "sv_FI", "sv_SE"};
  struct Case {
    const char* name;
    List languages;
    List dictionaries;
  };
  const Case cases[] = {
      {"exact regions, in the user's order", {"sv_SE", "en_US"}, {"sv_SE", "en_US"}},
      {"a language alone takes its first region", {"sv", "pl"}, {"sv_FI", "pl_PL"}},
      {"another region of the language", {"en_GB", "pl_PL"}, {"en_US", "pl_PL"}},
      {"no dictionary: skipped", {"de_DE", "fi", "sv_SE"}, {"sv_SE"}},
      {"each dictionary once", {"en_GB", "en_US", "en"}, {"en_US"}},
      {"nothing set", {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(spelling_dictionaries(c.languages, installed), c.dictionaries) << c.name;
  EXPECT_EQ(spelling_dictionaries({"sv_SE"}, {}), List{}) << "no dictionaries installed";
}

TEST(SpellingLanguages, LanguageListThenLocale) {
  struct Case {
    const char* language;  // LANGUAGE; nullptr: unset
    const char* lang;      // LANG
    List expected;
  };
  // LANGUAGE comes first and LANG is added after it. Encoding and modifier are cut off, so
  // "pl_PL.UTF-8@euro" gives pl_PL; C and POSIX name no language, and empty or repeated entries
  // are dropped.
  const Case cases[] = {
      {"sv_SE:pl:en", "en_US.UTF-8", {"sv_SE", "pl", "en", "en_US"}},
      {nullptr, "pl_PL.UTF-8@euro", {"pl_PL"}},
      {"", "C", {}},
      {"sv::en_GB.UTF-8:sv", "POSIX", {"sv", "en_GB"}},
  };
  for (const Case& c : cases) {
    if (c.language != nullptr)
      setenv("LANGUAGE", c.language, 1);
    else
      unsetenv("LANGUAGE");
    setenv("LANG", c.lang, 1);
    // LC_ALL and LC_MESSAGES take precedence over LANG in the usual locale rules, so values from
    // the surrounding shell could change the result.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(user_languages(), c.expected) << (c.language ? c.language : "(unset)") << " / " << c.lang;
  }
  unsetenv("LANGUAGE");
  unsetenv("LANG");
}

}  // namespace
