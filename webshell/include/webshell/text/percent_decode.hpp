#pragma once

#include <string>
#include <string_view>

namespace webshell {

// Percent-decoding of the URL Standard: "%" and two hexadecimal digits become that byte;
// every other byte, a lone "%" included, stays as it is. "+" is not a space. The result
// may be any bytes, invalid UTF-8 among them.
std::string percent_decode(std::string_view input);

int hex_value(char c);  // 0-15, or -1 when `c` is not a hexadecimal digit

}  // namespace webshell
