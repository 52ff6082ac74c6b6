#pragma once

#include <string>
#include <string_view>

namespace webshell {

// What a "+" stands for: itself in a URL's path or host, a space in a form's values.
enum class PlusSign { itself, space };

// Percent-decoding of the URL Standard: "%" and two hexadecimal digits become that byte;
// every other byte, a lone "%" included, stays as it is, except "+" when `plus` makes it a
// space ("%2B" stays a "+" either way). The result may be any bytes, invalid UTF-8 among them.
std::string percent_decode(std::string_view input, PlusSign plus);

int hex_value(char c);  // 0-15, or -1 when `c` is not a hexadecimal digit

}  // namespace webshell
