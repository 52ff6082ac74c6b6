#pragma once

#include "webshell/app/config.hpp"
#include "webshell/url/url.hpp"

namespace orvantis {

inline constexpr const char* PRODUCT_NAME = "Orvantis";
inline constexpr const char* APP_IDENTIFIER = "com.velq.desktop";
inline constexpr const char* DEEP_LINK_SCHEME = "vedurudovor";
// The local development server; in a development run its pages get the same commands as
// the product's.
inline constexpr const char* DEV_SERVER_URL = "http://localhost:3000";

// A development run is one started on the development server (VELQ_DESKTOP_URL on its
// origin). Only then does that origin get anything: in a normal run whatever happens to
// listen on the port, another user's process included, is just another web page.
enum class RunKind { normal, development };

// The kind of run that starting on `start_url` makes: development exactly when the address
// is on the development server's origin, whatever its path.
RunKind run_kind_of(const webshell::Url& start_url);

// The shell's description of itself for a run of the given kind, with the packaged assets
// taken in and returned inside the result. Constant data: every call with the same kind
// gives the same result. Throws only if the constants themselves were edited into
// something unparsable.
webshell::AppContext build_configuration(webshell::Assets assets, RunKind run);

}  // namespace orvantis
