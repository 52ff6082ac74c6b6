#pragma once

#include <string>
#include <string_view>

namespace webshell::detail {

// The plain text of an HTML fragment, as a browser gives it when markup is pasted where only
// text goes: the text of the elements, without tags, scripts and styles, character references
// decoded, runs of white space as one space, and a line break between block elements (a
// paragraph, a heading, a list item, a table row, <br>). Malformed markup is read as a browser
// reads it. Empty when there is no text.
std::string html_to_plain_text(std::string_view html);

}  // namespace webshell::detail
