#include "signin/percent_decode.hpp"

#include <algorithm>

#include "signin/utf8_text.hpp"
#include "webshell/text/percent_decode.hpp"

namespace orvantis::signin {

// A "+" is a space in a form; an escaped one ("%2B") is not, so the spaces come first.
std::string percent_decode(std::string_view value) {
  std::string spaced(value);
  std::replace(spaced.begin(), spaced.end(), '+', ' ');
  return utf8_lossy(webshell::percent_decode(spaced));
}

}  // namespace orvantis::signin
