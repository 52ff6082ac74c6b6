#pragma once

// The program as run() assembles it, on the headless backend: the real configuration,
// facilities and handlers, and the windows and menu as records.
#include <memory>
#include <optional>

#include "config/configuration.hpp"
#include "config/packaged_assets.hpp"
#include "core/run.hpp"
#include "webshell/app/app.hpp"
#include "webshell/testing/headless_backend.hpp"
#include "window/start_url.hpp"

namespace orvantis::testing {

struct HeadlessApp {
  explicit HeadlessApp(bool with_title_bar = true) {
    auto owned = std::make_unique<webshell::testing::HeadlessBackend>();
    backend = owned.get();
    webshell::AppBuilder builder = with_title_bar ? assemble([](const webshell::AppHandle& handle) {
      return setup_app(handle, resolve_start_url());
    })
                                                  : webshell::AppBuilder();
    auto built =
        std::move(builder).build(build_configuration(packaged_assets(), RunKind::normal), std::move(owned));
    app.emplace(std::move(built).value());
  }

  webshell::AppHandle handle() const { return app->handle(); }
  webshell::testing::HeadlessWindow& window(std::size_t i = 0) { return *backend->windows.at(i); }

  webshell::testing::HeadlessBackend* backend;  // owned by the application
  std::optional<webshell::App> app;
};

}  // namespace orvantis::testing
