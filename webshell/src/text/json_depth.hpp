#pragma once

#include <cstddef>
#include <string_view>

namespace webshell::detail {

// How deeply JSON from outside may nest. The parser itself keeps its own stack, but copying,
// comparing and writing a parsed value recurse once per level, so a value nested a million
// levels deep would overflow the stack long after it was taken in. Real calls and payloads
// nest a handful of levels; a few hundred is ample.
inline constexpr std::size_t MAX_JSON_DEPTH = 256;

// Whether the arrays and objects of the JSON `text` nest at most `max_depth` levels. Reads
// brackets outside strings only, without checking anything else: a quick look before the
// text is parsed, which then finds any other fault.
bool json_depth_within(std::string_view text, std::size_t max_depth = MAX_JSON_DEPTH);

}  // namespace webshell::detail
