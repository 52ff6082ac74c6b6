#pragma once

#include <string>
#include <variant>
#include <vector>

namespace webshell {

// The run loop has started; raised once, first, right after the setup step.
struct Ready {};

// The system asks the running application to come back (a fresh launch of it from the
// desktop while it runs).
struct Reopen {
  bool has_visible_windows = false;
};

// The system hands the application addresses of one of its URL schemes, in its order.
struct OpenUrls {
  std::vector<std::string> urls;
};

// The run loop has ended; the process ends with `code` once the event has been handled.
struct Exit {
  int code = 0;
};

using RunEvent = std::variant<Ready, Reopen, OpenUrls, Exit>;

}  // namespace webshell
