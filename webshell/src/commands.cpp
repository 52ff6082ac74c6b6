/*
 * Keeps commands under their wire names and carries the answer to a call back through a sink.
 * Copies of a Reply share one State, so the first resolve or reject on any copy is sent and later
 * ones do nothing.
 */
#include "webshell/commands.hpp"

#include <atomic>
#include <stdexcept>

namespace webshell {

struct Reply::State {
  explicit State(Sink s) : sink(std::move(s)) {}
  ~State() {
    // Runs when the last copy of the Reply goes, so a callback dropped without being called still
    // ends in an error for the caller.
    if (!answered.exchange(true)) sink(false, "the command ended without an answer");
  }
  Sink sink;
  std::atomic<bool> answered{false};
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

void Reply::resolve(nlohmann::json value) const {
  if (!state_->answered.exchange(true)) state_->sink(true, std::move(value));
}

void Reply::reject(std::string error) const {
  if (!state_->answered.exchange(true)) state_->sink(false, std::move(error));
}

void CommandRegistry::add(std::string wire_name, Command command) {
  if (!commands_.emplace(wire_name, std::move(command)).second)
    throw std::logic_error("the command " + wire_name + " is registered twice");
}

const Command* CommandRegistry::find(std::string_view wire_name) const {
  auto it = commands_.find(wire_name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::string string_arg(const nlohmann::json& args, const char* name) {
  // An args value that is no object finds nothing and fails like a missing argument.
  auto it = args.find(name);
  if (it == args.end() || !it->is_string())
    throw std::invalid_argument(std::string("the argument \"") + name + "\" must be a string");
  return it->get<std::string>();
}

}  // namespace webshell
