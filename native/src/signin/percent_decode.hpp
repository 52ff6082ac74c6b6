#pragma once

#include <string>
#include <string_view>

namespace orvantis::signin {

// Form-style unescaping of one query value: "%" and two hexadecimal digits become that
// byte, "+" becomes a space, every other byte (a "%" that starts no escape included) stays.
// The result is read as UTF-8, invalid sequences becoming U+FFFD. "%2B" gives "+", which is
// not turned into a space. Never fails.
std::string percent_decode(std::string_view value);

}  // namespace orvantis::signin
