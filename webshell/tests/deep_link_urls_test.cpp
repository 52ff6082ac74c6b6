// Which of a program's arguments are links of the application's own schemes.
#include <gtest/gtest.h>

#include "facilities/deep_link_urls.hpp"

namespace {

using webshell::detail::deep_link_urls;
using Strings = std::vector<std::string>;

TEST(DeepLinkUrls, OnlyAbsoluteUrlsOfTheSchemesInOrder) {
  struct Case {
    Strings args;
    Strings urls;
  };
  const Strings schemes{"vedurudovor"};
  for (const Case& c : std::vector<Case>{
           {{"velq-desktop"}, {}},
           {{}, {}},
           {{"velq-desktop", "vedurudovor://open/a", "vedurudovor:b"},
            {"vedurudovor://open/a", "vedurudovor:b"}},
           // Serialised by the URL Standard: the scheme lowered, spaces around dropped.
           {{"velq-desktop", " VEDURUDOVOR://Open/x "}, {"vedurudovor://Open/x"}},
           {{"velq-desktop", "vedurudovor:"}, {"vedurudovor:"}},
           // Not links of the scheme: other schemes, relative references, text, options.
           {{"velq-desktop", "https://app.orvantis.com/", "vedurudovorx:a", "vedurudovor", "/tmp/a", "--x",
             "mailto:a@b.c", "vedurudovor//a", ""},
            {}},
           {{"velq-desktop", "--x", "vedurudovor://2", "https://a/", "vedurudovor://3"},
            {"vedurudovor://2", "vedurudovor://3"}},
       }) {
    EXPECT_EQ(deep_link_urls(c.args, schemes), c.urls) << ::testing::PrintToString(c.args);
  }
}

TEST(DeepLinkUrls, TheProgramItselfIsNeverALink) {
  EXPECT_EQ(deep_link_urls({"vedurudovor://self", "vedurudovor://arg"}, {"vedurudovor"}),
            Strings{"vedurudovor://arg"});
}

TEST(DeepLinkUrls, EveryConfiguredSchemeInAnyCaseAndNoneWithoutSchemes) {
  EXPECT_EQ(deep_link_urls({"p", "one:a", "two:b", "three:c"}, {"ONE", "two"}), (Strings{"one:a", "two:b"}));
  EXPECT_EQ(deep_link_urls({"p", "vedurudovor:a"}, {}), Strings{});
}

}  // namespace
