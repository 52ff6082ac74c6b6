/*
 * Turns the program's constants and the kind of run into the record the application is built from.
 * The start address is first classed as a development or normal run by its origin, and that kind
 * then decides the developer tools, the permission table and the URL scopes. The rest of the
 * record is the same for both kinds.
 */
#include "configuration.hpp"

#include <stdexcept>
#include <utility>

#include "build_settings.hpp"
#include "default_icon_rgba.hpp"
#include "permission_table.hpp"
#include "webshell/url/url.hpp"

namespace orvantis {
namespace {

// Meant for constants, where a parse failure is a programming error, hence an exception instead of
// a result.
webshell::Url parse_url(const char* text) {
  auto url = webshell::Url::parse(text);
  if (!url)
    throw std::invalid_argument(std::string("invalid URL \"") + text +
                                "\": " + std::string(to_string(url.error())));
  return *std::move(url);
}

webshell::Image default_window_icon() {
  static_assert(generated::default_icon_width == 32 && generated::default_icon_height == 32,
                "the first bundle icon must be 32 x 32 pixels");
  // Four bytes for each pixel: 32 * 32 * 4 = 4096.
  static_assert(generated::default_icon_size == 32 * 32 * 4);
  return {generated::default_icon_width, generated::default_icon_height,
          std::vector<std::uint8_t>(generated::default_icon,
                                    generated::default_icon + generated::default_icon_size)};
}

}  // namespace

RunKind run_kind_of(const webshell::Url& start_url) {
  static const std::string dev_origin = parse_url(DEV_SERVER_URL).origin();
  return start_url.origin() == dev_origin ? RunKind::development : RunKind::normal;
}

webshell::AppContext build_configuration(webshell::Assets assets, RunKind run) {
  webshell::AppContext ctx;
  webshell::Config& c = ctx.config;

  c.identity = {PRODUCT_NAME, APP_IDENTIFIER};
  c.app.global_script_interface = true;
  // The shell's pages carry no content security policy and no extra headers: the record's
  // defaults.

  c.build.developer_tools = run == RunKind::development;
  c.facilities.deep_link.desktop_schemes = {DEEP_LINK_SCHEME};

  ctx.package = {PRODUCT_NAME,
                 webshell::SemVer::parse(build_settings::VERSION),
                 {"Mira Velq <mira@velq.com>"},
                 "Orvantis for Desktop, a native shell around the Orvantis web app",
                 "velq-desktop"};

  // Both tables must get the same kind, or the development server could be granted commands
  // without its addresses, or the reverse.
  ctx.permissions = build_permission_table(run);
  ctx.url_scopes = build_url_scopes(run);
  ctx.default_window_icon = default_window_icon();
  ctx.assets = std::move(assets);
  return ctx;
}

}  // namespace orvantis
