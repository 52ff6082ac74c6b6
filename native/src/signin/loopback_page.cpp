/*
 * Builds the small HTML pages shown in the browser by joining three constant pieces around a
 * language tag and a message. The completion page goes from locale tag to language part to a fixed
 * row of texts, while the ignored page skips that choice. Nothing is kept between calls.
 */
#include "signin/loopback_page.hpp"

#include <algorithm>

#include "webshell/text/locale.hpp"

namespace orvantis::signin {
namespace {

constexpr std::string_view PAGE_START = "<!doctype html><html lang=\"";
constexpr std::string_view PAGE_MIDDLE =
    "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
    "initial-scale=1\"><title>Orvantis</title></head><body style=\"font-family:system-ui;display:flex;"
    "min-height:100vh;align-items:center;justify-content:center;margin:0;padding:2rem;text-align:center\">"
    "<p>";
constexpr std::string_view PAGE_END = "</p></body></html>";

struct Completion {
  std::string_view language;
  std::string_view message;
};

constexpr Completion SWEDISH{"sv", "Klart! Gå tillbaka till Orvantis-appen."};
constexpr Completion POLISH{"pl", "Gotowe! Wróć do aplikacji Orvantis."};
constexpr Completion ENGLISH{"en", "Done! Return to the Orvantis app."};

}  // namespace

std::string render_loopback_page(std::string_view language, std::string_view message) {
  std::string page;
  page.reserve(PAGE_START.size() + language.size() + PAGE_MIDDLE.size() + message.size() + PAGE_END.size());
  page.append(PAGE_START).append(language).append(PAGE_MIDDLE).append(message).append(PAGE_END);
  return page;
}

std::string completion_page_for(std::string_view locale) {
  // Without a separator find_first_of gives npos and substr keeps the whole tag: "pl" stays "pl",
  // while "sv-SE" is cut to "sv".
  std::string language(locale.substr(0, locale.find_first_of("-_")));
  // ASCII letters only: a locale-aware lowercase could turn other bytes into "sv".
  std::transform(language.begin(), language.end(), language.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  // The row supplies the lang attribute too, so "de-DE" yields "en" with the English text.
  const Completion& row = language == "sv" ? SWEDISH : language == "pl" ? POLISH : ENGLISH;
  return render_loopback_page(row.language, row.message);
}

std::string loopback_done_html() {
  // An unknown locale becomes an empty tag, which selects English.
  return completion_page_for(webshell::current_locale().value_or(""));
}

std::string ignored_page() {
  return render_loopback_page("en", "Ignored.");
}

}  // namespace orvantis::signin
