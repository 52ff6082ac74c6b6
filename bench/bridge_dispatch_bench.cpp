// The native half of one page call: message decode, caller origin, permission decision
// against the shell's real tables, the command and the encoded answer. The engine's own
// cost of carrying the message is measured by bridge/bridge_bench.py.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "allocation_counter.hpp"
#include "bridge/bridge_message.hpp"
#include "config/configuration.hpp"
#include "webshell/app/app.hpp"
#include "webshell/facilities/os_facts.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace {

// Drives the host through the headless backend, so neither a display nor a web engine takes part.
// A setup step that fails reports through SkipWithError and returns before the timed loop.
void dispatch(benchmark::State& state, const char* command, const char* page) {
  // The reference is taken first because build receives the pointer by std::move, while the host
  // and its windows are still needed afterwards.
  auto owned = std::make_unique<webshell::testing::HeadlessBackend>();
  webshell::testing::HeadlessBackend& backend = *owned;
  webshell::AppBuilder builder;
  builder.facility(std::make_shared<webshell::OsFacts>());
  webshell::App app =
      std::move(builder)
          .build(orvantis::build_configuration({}, orvantis::RunKind::development), std::move(owned))
          .value();
  webshell::WindowOptions options;
  options.label = "main";
  if (!app.handle().create_window(options).ok()) {
    state.SkipWithError("no window");
    return;
  }
  const std::string token = "00112233445566778899aabbccddeeff";
  if (!backend.host()
           .bridge_document(backend.windows.front(), webshell::detail::bridge_document_text(token, page))
           .ok()) {
    state.SkipWithError("the document was not taken");
    return;
  }
  // Built once, with the document's token, so that encoding the request stays out of the timed
  // loop.
  const std::string message = webshell::detail::bridge_message_text(
      token, nlohmann::json{{"id", 7}, {"cmd", command}, {"args", nlohmann::json::object()}}.dump());
  std::size_t answered = 0;
  std::size_t before = bench::allocations();
  for (auto _ : state)
    backend.host().bridge_message(backend.windows.front(), message,
                                  [&](webshell::Answered how, std::string text) {
                                    answered += how == webshell::Answered::with_reply;
                                    benchmark::DoNotOptimize(text);
                                  });
  // A refusal has to come back with_reply too: after 1000 iterations the count must be 1000, or
  // the result is marked as an error.
  if (answered != static_cast<std::size_t>(state.iterations()))
    state.SkipWithError("a call was not answered");
  // kAvgIterations divides by the iteration count: 1200 allocations over 100 calls show as 12.
  state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(bench::allocations() - before),
                                                     benchmark::Counter::kAvgIterations);
}

// Depends on the development run that dispatch configures; a normal run grants this origin
// nothing.
BENCHMARK_CAPTURE(dispatch, platform_dev_server, "plugin:os|platform", "http://localhost:3000/");
BENCHMARK_CAPTURE(dispatch, platform_product_page, "plugin:os|platform",
                  "https://app.orvantis.com/dashboard");
// Neither the product's origin nor the development server's, so this times a refusal.
BENCHMARK_CAPTURE(dispatch, refused_other_origin, "plugin:os|platform", "https://evil.example/");

}  // namespace
