/*
 * Registers the generated compressed page under /index.html, the only entry in the returned set.
 */
#include "packaged_assets.hpp"

#include "index_html_br.hpp"

namespace orvantis {

webshell::Assets packaged_assets() {
  webshell::Assets assets;
  assets.add("/index.html", {generated::index_html_br, generated::index_html_br_size});
  return assets;
}

}  // namespace orvantis
