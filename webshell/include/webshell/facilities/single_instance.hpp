#pragma once

#include <functional>
#include <string>
#include <vector>

#include "webshell/app/facility.hpp"

namespace webshell {

// One running copy per application identifier. Initialised while the application is built:
// when a copy already runs, this copy hands it its arguments and working directory and ends
// there with status 0, before any window exists; otherwise it becomes the running copy and
// listens for later ones (or, when it can neither reach nor listen, runs on unreachable).
//
// For each later copy the running copy calls the callback, on a background thread, one
// call at a time, and then raises a run event on the main thread: an open-URL request for
// the deep links among the arguments, or, with none, a reopen event (a launch from the
// desktop is how a Linux user brings the application back).
class SingleInstance final : public Facility {
 public:
  using Callback =
      std::function<void(const AppHandle& app, const std::vector<std::string>& args, const std::string& cwd)>;

  explicit SingleInstance(Callback callback) : callback_(std::move(callback)) {}

  std::string_view name() const override { return "single-instance"; }
  Status init(const AppHandle& app) override;

 private:
  Callback callback_;
};

}  // namespace webshell
