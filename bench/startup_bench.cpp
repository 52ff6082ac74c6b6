// The shell's own start-up work, before the toolkit starts: the configuration record with its
// permission table and packaged assets, built on its worker thread as the program does, and
// the application built from it (command tables, page scripts, the facilities' start), with
// the headless backend in place of the display. The toolkit's and the engine's part of
// start-up is measured by startup/startup_bench.py.
#include <benchmark/benchmark.h>

#include "config/packaged_assets.hpp"
#include "core/run.hpp"
#include "webshell/testing/headless_backend.hpp"
#include "window/start_url.hpp"

namespace {

webshell::AppContext configuration() {
  return orvantis::build_configuration_on_worker(orvantis::packaged_assets(), orvantis::build_configuration,
                                                 orvantis::RunKind::development);
}

void build_configuration(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(configuration());
}

void build_application(benchmark::State& state) {
  for (auto _ : state) {
    auto app = orvantis::assemble([](const webshell::AppHandle& handle) {
                 return orvantis::setup_app(handle, orvantis::resolve_start_url());
               }).build(configuration(), std::make_unique<webshell::testing::HeadlessBackend>());
    if (!app.ok()) {
      state.SkipWithError(app.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(app);
  }
}

BENCHMARK(build_configuration)->Unit(benchmark::kMicrosecond);
BENCHMARK(build_application)->Unit(benchmark::kMicrosecond);

}  // namespace
