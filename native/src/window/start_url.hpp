// TEMPORARY: replaced by the URL parser's version at merge
#pragma once

#include <string>

namespace orvantis {

// The address the main window opens: VELQ_DESKTOP_URL when it is set, otherwise the
// dashboard of the product web service.
std::string resolve_start_url();

}  // namespace orvantis
