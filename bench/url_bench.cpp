// Parsing addresses of the kinds the shell meets: start addresses, page addresses the
// bridge checks, relative links, and a host that needs IDNA.
#include <benchmark/benchmark.h>

#include "allocation_counter.hpp"
#include "webshell/url/url.hpp"

namespace {

// The caller reads the count just before its loop and passes it here. 500 more allocations after
// 250 parses are reported as 2.
void report_allocations(benchmark::State& state, std::size_t before) {
  state.counters["allocs/parse"] = benchmark::Counter(static_cast<double>(bench::allocations() - before),
                                                      benchmark::Counter::kAvgIterations);
}

void parse(benchmark::State& state, const char* input) {
  std::size_t before = bench::allocations();
  for (auto _ : state) benchmark::DoNotOptimize(webshell::Url::parse(input));
  report_allocations(state, before);
}

void parse_relative(benchmark::State& state) {
  auto base = webshell::Url::parse("https://app.orvantis.com/dashboard/projects/42?tab=overview");
  std::size_t before = bench::allocations();
  // Resolves against the base path /dashboard/projects/42: the last segment goes, ".." removes
  // projects, and the path becomes /dashboard/settings/profile. The base's query is not carried
  // over.
  for (auto _ : state) benchmark::DoNotOptimize(webshell::Url::parse("../settings/profile#security", &*base));
  report_allocations(state, before);
}

BENCHMARK_CAPTURE(parse, start_address, "https://app.orvantis.com/dashboard");
BENCHMARK_CAPTURE(parse, page_address,
                  "https://app.orvantis.com/dashboard/projects/42/tasks?filter=open&sort=due#task-1337");
BENCHMARK_CAPTURE(parse, dev_server, "http://localhost:3000/");
// The dot segments make the parser shorten the path, here to /a/c.
BENCHMARK_CAPTURE(parse, ipv6_and_port, "http://[2001:db8::1]:8080/a/./b/../c");
// The literal is split because "c" is a hex digit and would otherwise be read as part of the \xBC
// escape.
BENCHMARK_CAPTURE(parse, idna_host,
                  "https://b\xC3\xBC"
                  "cher.example/katalog");
// A path alone has no scheme and no base is given, so this times the error path.
BENCHMARK_CAPTURE(parse, failure, "/dashboard");
BENCHMARK(parse_relative);

}  // namespace
