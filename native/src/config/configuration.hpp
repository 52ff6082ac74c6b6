#pragma once

#include "webshell/config.hpp"

namespace orvantis {

inline constexpr const char* PRODUCT_NAME = "Orvantis";
inline constexpr const char* APP_IDENTIFIER = "com.velq.desktop";
inline constexpr const char* DEEP_LINK_SCHEME = "vedurudovor";
// The local development server; its pages get the same commands as the product's.
inline constexpr const char* DEV_SERVER_URL = "http://localhost:3000";

// The shell's build-time description of itself, with the packaged assets taken in and
// returned inside the result. Constant data: every call gives the same result. Throws
// only if the constants themselves were edited into something unparsable.
webshell::AppContext build_configuration(webshell::Assets assets);

}  // namespace orvantis
