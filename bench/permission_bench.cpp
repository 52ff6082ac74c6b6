// One permission decision against the shell's real tables, as the bridge makes it for
// every call, and the opener's scope check.
#include <benchmark/benchmark.h>

#include "allocation_counter.hpp"
#include "config/configuration.hpp"
#include "webshell/bridge/permission_decision.hpp"

namespace {

// The context and origin are built once, outside the timing. The webshell:: prefix on the inner
// call is needed because this function has the same name.
void decide(benchmark::State& state, const char* command, const char* address) {
  const webshell::AppContext ctx = orvantis::build_configuration({}, orvantis::RunKind::development);
  const auto origin = webshell::CallOrigin::remote(*webshell::Url::parse(address));
  std::size_t before = bench::allocations();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        webshell::decide(ctx.permissions, ctx.url_scopes, command, "main", "main", origin));
  // The total is divided by the iteration count: 3000 allocations over 1000 decisions are reported
  // as 3.
  state.counters["allocs/decision"] = benchmark::Counter(static_cast<double>(bench::allocations() - before),
                                                         benchmark::Counter::kAvgIterations);
}

void open_url_scope(benchmark::State& state) {
  const webshell::AppContext ctx = orvantis::build_configuration({}, orvantis::RunKind::development);
  const auto origin = webshell::CallOrigin::remote(*webshell::Url::parse("https://app.orvantis.com/"));
  // Decided once, so that the loop times only check_open_url on the scopes this decision yields.
  const auto decision =
      webshell::decide(ctx.permissions, ctx.url_scopes, "plugin:opener|open_url", "main", "main", origin);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        webshell::check_open_url(decision.scopes, "https://sign-in.accounts.dev/user/profile"));
}

BENCHMARK_CAPTURE(decide, allowed_product_page, "plugin:event|emit",
                  "https://app.orvantis.com/dashboard?tab=1");
// This origin is granted only because the context is built for a development run; a normal run's
// table leaves it out.
BENCHMARK_CAPTURE(decide, allowed_dev_server, "plugin:notification|notify", "http://localhost:3000/");
BENCHMARK_CAPTURE(decide, refused_other_origin, "plugin:event|emit", "https://evil.example/");
// The dialog service lists only "open", so the table has no entry for this command, whatever the
// origin.
BENCHMARK_CAPTURE(decide, refused_unknown_command, "plugin:dialog|message", "https://app.orvantis.com/");
BENCHMARK(open_url_scope);

}  // namespace
