/*
 * Runs html_to_plain_text over small fragments paired with the exact text each must give, covering
 * block breaks, table cells, entities, skipped script and style, and unclosed tags. A second test
 * feeds it very deep nesting.
 */
#include "text/html_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace webshell::detail {
namespace {

struct Case {
  const char* html;
  const char* text;
};

TEST(HtmlToPlainText, GivesTheTextAsABrowserPastesItIntoAPlainField) {
  const Case cases[] = {
      {"<p>HTML <b>pasted</b></p>", "HTML pasted"},
      {"<meta charset='utf-8'><span>one</span>\n  <span>two</span>", "one two"},
      {"<h1>Title</h1><p>first</p><p>second<br>line</p>", "Title\nfirst\nsecond\nline"},
      {"<ul><li>a</li><li>b</li></ul>", "a\nb"},
      {"<table><tr><td>x</td><td>y</td></tr><tr><td>z</td></tr></table>", "x y\nz"},
      {"Fish &amp; chips &lt;3 &eacute;t&#233; &#x1F600;", "Fish & chips <3 été 😀"},
      {"<style>p{color:red}</style><script>alert(1)</script><p>only this</p>", "only this"},
      {"<p>unclosed <b>bold <i>both", "unclosed bold both"},
      {"plain words, no tags", "plain words, no tags"},
      {"<!-- a comment --><p></p>", ""},
      {"", ""},
  };
  // Rows have no names, so a mismatch prints the HTML that caused it.
  for (const Case& c : cases) EXPECT_EQ(html_to_plain_text(c.html), c.text) << c.html;
}

TEST(HtmlToPlainText, DeepMarkupEndsWithoutExhaustingTheStack) {
  // No div is closed, so each of the 100000 sits inside the one before. Coming back at all is the
  // check; the text is discarded.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<div>";
  deep += "deep";
  EXPECT_NO_FATAL_FAILURE((void)html_to_plain_text(deep));
}

}  // namespace
}  // namespace webshell::detail
