#pragma once

#include <string>
#include <string_view>

#include "webshell/app/assets.hpp"
#include "webshell/app/config.hpp"

namespace webshell {

// The shell's own origin: the packaged assets, served at "webshell://localhost/<path>".
inline constexpr std::string_view LOCAL_SCHEME = "webshell";
inline constexpr std::string_view LOCAL_HOST = "localhost";

struct LocalResponse {
  int status = 200;
  std::string media_type;
  std::string body;
  std::map<std::string, std::string> headers;  // besides the media type
};

// The answer of the local origin to a request for `path` on `host`: the asset that the path
// finds, decompressed, with its media type, and the headers `config` gives its pages: the
// extra response headers, and the content security policy of this kind of run (the
// development one when developer tools are on) when there is one. Other hosts, and paths
// that find nothing, get 404; an asset that does not decompress gets 500, neither with
// headers.
LocalResponse respond_local(const Assets& assets, const Config& config, std::string_view host,
                            std::string_view path);

}  // namespace webshell
