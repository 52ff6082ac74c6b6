/*
 * Runs a configuration builder on a thread with a stack of a chosen size and hands its result back
 * to the caller. A Job on the caller's stack carries the inputs in and the record or a failure
 * text out. The join keeps the Job alive while the worker uses it and orders the worker's writes
 * before the caller's reads, so no lock is needed.
 */
#include "config_worker.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace orvantis {
namespace {

constexpr std::size_t WORKER_STACK_BYTES = 8u * 1024u * 1024u;

struct Job {
  ConfigurationBuilder builder;
  webshell::Assets assets;
  RunKind run;
  std::optional<webshell::AppContext> result;
  std::string failure;
};

void* build(void* arg) {
  auto* job = static_cast<Job*>(arg);
  // An exception leaving a thread's start function would terminate the process, so it is kept as
  // text for the caller to report.
  try {
    job->result = job->builder(std::move(job->assets), job->run);
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

}  // namespace

webshell::AppContext build_configuration_on_worker(webshell::Assets assets, ConfigurationBuilder builder,
                                                   RunKind run) {
  Job job{builder, std::move(assets), run, std::nullopt, {}};
  auto cannot_start = [] {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::exit(1);
  };
  pthread_attr_t attr;
  pthread_t thread{};
  if (pthread_attr_init(&attr) != 0) cannot_start();
  // The thread is created only if the stack size was accepted. The attributes are destroyed on
  // both outcomes, before the result is checked.
  bool started = pthread_attr_setstacksize(&attr, WORKER_STACK_BYTES) == 0 &&
                 pthread_create(&thread, &attr, build, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) cannot_start();
  // Fourteen characters, within Linux's limit of fifteen for a thread name.
  pthread_setname_np(thread, "config-builder");
  pthread_join(thread, nullptr);
  // An empty result means the builder threw, even if its message was empty.
  if (!job.result) {
    std::fprintf(stderr, "creating the generated configuration record failed: %s\n", job.failure.c_str());
    std::exit(101);
  }
  return std::move(*job.result);
}

}  // namespace orvantis
