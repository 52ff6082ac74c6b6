// TEMPORARY: replaced by the URL parser's version at merge
#include "start_url.hpp"

#include <cstdlib>

#include "build_settings.hpp"

namespace orvantis {

std::string resolve_start_url() {
  if (const char* value = std::getenv("VELQ_DESKTOP_URL")) return value;
  return std::string("https://") + build_settings::PRODUCT_HOST + "/dashboard";
}

}  // namespace orvantis
