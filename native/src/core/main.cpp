// Entry of the Orvantis desktop shell.
//
// The window does not exist yet: for now the program builds its configuration the way
// start-up will (on the 8 MiB worker thread), says what it is, and ends.
#include <cstdio>

#include "config/packaged_assets.hpp"
#include "core/config_worker.hpp"

int main() {
  webshell::AppContext ctx = orvantis::build_configuration_on_worker(orvantis::packaged_assets());
  std::fprintf(stderr, "%s %s (%s): configuration built; the window is not built yet.\n",
               ctx.config.identity.product_name.c_str(), ctx.package.version.to_string().c_str(),
               ctx.config.identity.identifier.c_str());
  return 1;
}
