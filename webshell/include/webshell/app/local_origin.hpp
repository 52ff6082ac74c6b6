#pragma once

#include <string>
#include <string_view>

#include "webshell/app/assets.hpp"

namespace webshell {

// The shell's own origin: the packaged assets, served at "webshell://localhost/<path>".
inline constexpr std::string_view LOCAL_SCHEME = "webshell";
inline constexpr std::string_view LOCAL_HOST = "localhost";

struct LocalResponse {
  int status = 200;
  std::string media_type;
  std::string body;
};

// The answer of the local origin to a request for `path` on `host`: the asset that the path
// finds, decompressed, with its media type and no headers of the shell's own (the
// configuration sets no content security policy). Other hosts, and paths that find nothing,
// get 404; an asset that does not decompress gets 500.
LocalResponse respond_local(const Assets& assets, std::string_view host, std::string_view path);

}  // namespace webshell
