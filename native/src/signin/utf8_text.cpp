#include "signin/utf8_text.hpp"

#include <unicode/utf8.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace orvantis::signin {

std::string utf8_lossy(std::string_view bytes) {
  // ICU's offsets are 32-bit; the inputs here are requests of at most 8 KiB and values from them.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("utf8_lossy: input too long");
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::string text;
  text.reserve(bytes.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);  // on an invalid sequence: c < 0, i past its maximal part
    if (c < 0)
      text.append("\xEF\xBF\xBD");
    else
      text.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
  }
  return text;
}

}  // namespace orvantis::signin
