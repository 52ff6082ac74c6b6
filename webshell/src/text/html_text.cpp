/*
 * Turns HTML into plain text by parsing it with libxml2 and walking the tree in document order.
 * The walk decides which elements are skipped and which break the line, and hands the text to one
 * Gatherer, whose pending space and last character carry over from node to node.
 */
#include "text/html_text.hpp"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <array>
#include <climits>
#include <memory>

namespace webshell::detail {
namespace {

bool named(const xmlNode* node, const char* name) {
  return xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool is_block(const xmlNode* node) {
  static constexpr std::array BLOCKS{"address", "article", "aside",  "blockquote", "dd",    "div",  "dl",
                                     "dt",      "footer",  "form",   "h1",         "h2",    "h3",   "h4",
                                     "h5",      "h6",      "header", "hr",         "li",    "main", "nav",
                                     "ol",      "p",       "pre",    "section",    "table", "tr",   "ul"};
  for (const char* name : BLOCKS)
    if (named(node, name)) return true;
  return false;
}

// Gathers the text, with white space folded as it comes and at most one line break in a row.
class Gatherer {
 public:
  void text(const char* utf8) {
    for (const char* c = utf8; *c != '\0'; ++c) {
      // Only these ASCII characters fold. The bytes of a multi-byte UTF-8 character are all 0x80
      // or above, so a no-break space is kept as text.
      const bool space = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\f';
      if (space) {
        pending_space_ = true;
        continue;
      }
      // A space is held back until a visible character follows it, so none is written at the start
      // of the text or of a line. "a " in one node and " b" in the next give "a b".
      if (pending_space_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
      pending_space_ = false;
      out_ += *c;
    }
  }
  // Forgetting the held space keeps lines from ending in a blank. Looking at the last character
  // makes the breaks of nested blocks count once.
  void line_break() {
    pending_space_ = false;
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
  }
  std::string take() {
    while (!out_.empty() && out_.back() == '\n') out_.pop_back();
    // The text is moved out, so this is the last call on a gatherer.
    return std::move(out_);
  }

 private:
  std::string out_;
  bool pending_space_ = false;
};

void gather(const xmlNode* node, Gatherer& out, int depth) {
  // The parser bounds the tree's depth itself; this is a second bound for the walk.
  if (depth > 256) return;
  // Siblings are handled by the loop and only children by recursion, so the depth grows with
  // nesting and not with the length of a list.
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content != nullptr) out.text(reinterpret_cast<const char*>(node->content));
      continue;
    }
    if (node->type != XML_ELEMENT_NODE) continue;
    if (named(node, "script") || named(node, "style") || named(node, "head") || named(node, "template"))
      continue;
    if (named(node, "br")) {
      out.line_break();
      continue;
    }
    if (named(node, "td") || named(node, "th")) out.text(" ");  // cells of a row stay apart
    const bool block = is_block(node);
    // Breaking on both sides also separates loose text around a block: "x<p>y</p>z" gives three
    // lines.
    if (block) out.line_break();
    gather(node->children, out, depth + 1);
    if (block) out.line_break();
  }
}

struct FreeDocument {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

std::string html_to_plain_text(std::string_view html) {
  // The parser takes the length as an int, so a longer text has to be turned away before the cast
  // below.
  if (html.empty() || html.size() > INT_MAX) return {};
  const std::unique_ptr<xmlDoc, FreeDocument> doc(
      htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
  if (!doc) return {};
  Gatherer out;
  gather(doc->children, out, 0);
  return out.take();
}

}  // namespace webshell::detail
