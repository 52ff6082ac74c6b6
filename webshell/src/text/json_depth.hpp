#pragma once

#include <cstddef>
#include <string_view>

namespace webshell::detail {

// Whether the arrays and objects of the JSON `text` nest at most `max_depth` levels (the
// shell's bound for JSON from outside is MAX_JSON_DEPTH of webshell/base/page_bounds.hpp). Reads
// brackets outside strings only, without checking anything else: a quick look before the
// text is parsed, which then finds any other fault.
bool json_depth_within(std::string_view text, std::size_t max_depth);

}  // namespace webshell::detail
