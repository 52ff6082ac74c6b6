/*
 * Pins down the bytes of the pages sent to the browser and how the completion page's language is
 * chosen. The first tests pass a locale string straight to the page builder, so the environment
 * plays no part in them. The last two set LC_ALL, LC_MESSAGES and LANG, which belong to the whole
 * process, so their fixture restores them afterwards. Sizes are checked because Content-Length
 * counts bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "signin/http_response.hpp"
#include "signin/loopback_page.hpp"
#include "webshell/text/locale.hpp"

namespace {

using orvantis::signin::completion_page_for;

// Sets LC_ALL, LC_MESSAGES and LANG for one test and puts the old values back after it.
class Locale : public ::testing::Test {
 protected:
  // An index here is also the index in saved_, and the loops count to 3, so a new name changes all
  // of these together.
  static constexpr const char* NAMES[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  // Copies each value, since a later setenv may invalidate the pointer from getenv. An unset
  // variable stays nullopt, apart from one set to "".
  Locale() {
    for (std::size_t i = 0; i < 3; ++i)
      if (const char* v = std::getenv(NAMES[i])) saved_[i] = v;
  }
  ~Locale() override {
    for (std::size_t i = 0; i < 3; ++i) put(NAMES[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

  // A null value unsets the variable, while "" sets it to empty; the lookup cases need both.
  static void put(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  static void set_all(const char* lc_all, const char* lc_messages, const char* lang) {
    put("LC_ALL", lc_all);
    put("LC_MESSAGES", lc_messages);
    put("LANG", lang);
  }

 private:
  std::optional<std::string> saved_[3];
};

std::string lang_of(const std::string& page) {
  auto start = page.find("lang=\"") + 6;
  return page.substr(start, page.find('"', start) - start);
}

TEST(LoopbackPage, EnglishCompletionPageByteForByte) {
  const std::string expected =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width, initial-scale=1\"><title>Orvantis</title></head><body "
      "style=\"font-family:system-ui;display:flex;min-height:100vh;align-items:center;justify-content:"
      "center;margin:0;padding:2rem;text-align:center\"><p>Done! Return to the Orvantis app.</p></body>"
      "</html>";
  EXPECT_EQ(completion_page_for("en-US"), expected);
  EXPECT_EQ(expected.size(), 359u);
}

TEST(LoopbackPage, LanguageFollowsTheLanguagePartOfTheLocale) {
  struct Case {
    const char* locale;
    const char* lang;
    std::size_t size;
  };
  // Case is ignored and the language ends at the first - or _, but it must match whole: svenska is
  // not sv, and the empty part in -sv falls back to English. The English sentence takes 33 bytes
  // and the Swedish one 40, counting its two-byte letter, hence 359 + 7 = 366; the Polish one
  // takes 37, hence 363.
  const Case cases[] = {
      {"sv-SE", "sv", 366},   {"SV_se", "sv", 366}, {"sv", "sv", 366},    {"pl_PL", "pl", 363},
      {"PL", "pl", 363},      {"en-GB", "en", 359}, {"nb-NO", "en", 359}, {"zh-Hans-CN", "en", 359},
      {"svenska", "en", 359}, {"", "en", 359},      {"-sv", "en", 359},   {"_pl", "en", 359},
  };
  for (const Case& c : cases) {
    std::string page = completion_page_for(c.locale);
    EXPECT_EQ(lang_of(page), c.lang) << c.locale;
    EXPECT_EQ(page.size(), c.size) << c.locale;
  }
}

TEST(LoopbackPage, MessagesAreUtf8TextNotCharacterReferences) {
  std::string swedish = completion_page_for("sv");
  std::string polish = completion_page_for("pl");
  EXPECT_NE(swedish.find("<p>Klart! G\xC3\xA5 tillbaka till Orvantis-appen.</p>"), std::string::npos);
  EXPECT_NE(polish.find("<p>Gotowe! Wr\xC3\xB3\xC4\x87 do aplikacji Orvantis.</p>"), std::string::npos);
  EXPECT_EQ(swedish.find("&#"), std::string::npos);
  EXPECT_EQ(polish.find("&#"), std::string::npos);
}

TEST(LoopbackPage, HttpResponseOfTheIgnoredPage) {
  const std::string body = orvantis::signin::ignored_page();
  // 25 bytes less than the English completion page, as "Ignored." takes 8 bytes against 33. The
  // expected header below repeats this number.
  EXPECT_EQ(body.size(), 334u);
  EXPECT_TRUE(body.ends_with("<p>Ignored.</p></body></html>"));
  EXPECT_EQ(orvantis::signin::http_response(body),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
            "Connection: close\r\nContent-Length: 334\r\n\r\n" +
                body);
}

TEST_F(Locale, CurrentLocaleTakesTheFirstNonEmptyVariable) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    std::optional<std::string> tag;
  };
  // An empty variable is passed over like an unset one. The chosen value loses its encoding and
  // modifier, and _ becomes -, so sv_SE.UTF-8@euro gives sv-SE. C.UTF-8 is cut to C and .UTF-8 to
  // nothing, and neither names a language.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, std::nullopt},
      {nullptr, nullptr, "sv_SE.UTF-8@euro", "sv-SE"},
      {nullptr, "pl_PL.UTF-8", "sv_SE.UTF-8", "pl-PL"},
      {"en_GB", "pl_PL", "sv_SE", "en-GB"},
      {"", "", "pl", "pl"},
      {"", "de_DE@euro", "", "de-DE"},
      {"C", "sv_SE", "sv_SE", std::nullopt},  // the first set one decides, even when it names no language
      {nullptr, "POSIX", "sv_SE", std::nullopt},
      {nullptr, nullptr, "C.UTF-8", std::nullopt},
      {nullptr, nullptr, ".UTF-8", std::nullopt},
      {nullptr, nullptr, "zh_Hans_CN", "zh-Hans-CN"},
  };
  for (const Case& c : cases) {
    set_all(c.lc_all, c.lc_messages, c.lang);
    EXPECT_EQ(webshell::current_locale(), c.tag)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST_F(Locale, CompletionPageAsksForTheLocaleEveryTime) {
  set_all("sv_SE.UTF-8", nullptr, nullptr);
  EXPECT_EQ(lang_of(orvantis::signin::loopback_done_html()), "sv");
  // A page kept from the first call would still be Swedish here.
  set_all(nullptr, nullptr, "pl_PL.UTF-8");
  EXPECT_EQ(lang_of(orvantis::signin::loopback_done_html()), "pl");
  set_all("POSIX", nullptr, "sv_SE");
  EXPECT_EQ(lang_of(orvantis::signin::loopback_done_html()), "en");
  EXPECT_EQ(lang_of(orvantis::signin::ignored_page()), "en");
}

}  // namespace
