#include "webshell/app/local_origin.hpp"

#include <exception>

namespace webshell {

LocalResponse respond_local(const Assets& assets, std::string_view host, std::string_view path) {
  if (host != LOCAL_HOST) return {404, "text/plain", "not found"};
  try {
    std::optional<Asset> asset = assets.lookup(path);
    if (!asset) return {404, "text/plain", "not found"};
    return {200, std::move(asset->media_type), std::move(asset->bytes)};
  } catch (const std::exception& e) {
    return {500, "text/plain", e.what()};
  }
}

}  // namespace webshell
