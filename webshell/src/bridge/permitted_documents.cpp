#include "bridge/permitted_documents.hpp"

#include <algorithm>

#include "webshell/app/local_origin.hpp"
#include "webshell/url/url.hpp"

namespace webshell::detail {

std::vector<std::string> permitted_document_patterns(const PermissionTable& permissions) {
  std::vector<std::string> patterns;
  for (const auto& [command, grants] : permissions) {
    for (const CommandGrant& grant : grants) {
      std::string pattern;
      if (grant.context.kind == GrantContext::Kind::local) {
        pattern = std::string(LOCAL_SCHEME) + "://" + std::string(LOCAL_HOST) + "/*";
      } else if (grant.context.origin) {
        const std::string& origin = grant.context.origin->source();
        // A plain origin: no pattern syntax (a "*" even makes a valid host), and nothing but
        // the scheme, the host and the port.
        if (origin.find_first_of("*(){}?+\\") != std::string::npos) continue;
        auto address = Url::parse(origin);
        if (!address || address->origin() != origin) continue;
        pattern = std::string(address->scheme()) + "://" + std::string(address->host()) + "/*";
      }
      if (!pattern.empty() && std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
        patterns.push_back(std::move(pattern));
    }
  }
  return patterns;
}

}  // namespace webshell::detail
