/*
 * Answers a request for the program's own pages from its assets: a host other than LOCAL_HOST and
 * an unknown path get the same plain 404, and an exception on the way becomes a 500 with its text.
 */
#include "webshell/app/local_origin.hpp"

#include <exception>

namespace webshell {

LocalResponse respond_local(const Assets& assets, const Config& config, std::string_view host,
                            std::string_view path) {
  if (host != LOCAL_HOST) return {404, "text/plain", "not found", {}};
  try {
    std::optional<Asset> asset = assets.lookup(path);
    if (!asset) return {404, "text/plain", "not found", {}};
    LocalResponse page{200, std::move(asset->media_type), std::move(asset->bytes),
                       config.security.extra_response_headers};
    const std::optional<std::string>& policy = config.build.developer_tools
                                                   ? config.security.dev_content_security_policy
                                                   : config.security.content_security_policy;
    // Set after the configured extra headers, so the chosen policy replaces an entry of this name.
    if (policy) page.headers["Content-Security-Policy"] = *policy;
    return page;
  } catch (const std::exception& e) {
    return {500, "text/plain", e.what(), {}};
  }
}

}  // namespace webshell
