#pragma once

namespace webshell {

// The version of the shell library itself, which pages may ask for beside the application's.
inline constexpr const char* VERSION = "0.1.0";

}  // namespace webshell
