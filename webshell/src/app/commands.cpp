/*
 * Carries commands from registration to answer: a registry maps wire names to commands and their
 * declared parameters, a shared reply settles a call once, and the argument helpers turn JSON
 * members into checked C++ values. The helpers build on one another, so a required member that is
 * missing or null is refused with the same message as one of the wrong type. Bad arguments throw
 * std::invalid_argument, while a faulty registration throws std::logic_error.
 */
#include "webshell/app/commands.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "webshell/app/window.hpp"

namespace webshell {

// Copies of a Reply share one State, so the destructor runs when the last copy goes. A command
// that dropped its reply unanswered is rejected at that point, and its caller is not left waiting.
struct Reply::State {
  explicit State(Sink s) : sink(std::move(s)) {}
  ~State() {
    if (!answered.exchange(true)) sink(Settled::rejected, "the command ended without an answer");
  }
  Sink sink;
  std::atomic<bool> answered{false};
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

void Reply::resolve(nlohmann::json value) const {
  // The atomic exchange lets the first answer win even when two threads answer at once; later ones
  // are dropped without an error.
  if (!state_->answered.exchange(true)) state_->sink(Settled::resolved, std::move(value));
}

void Reply::reject(std::string error) const {
  if (!state_->answered.exchange(true)) state_->sink(Settled::rejected, std::move(error));
}

void CommandRegistry::add(std::string wire_name, std::vector<std::string> parameters, Command command) {
  Entry entry{{}, std::move(command)};
  for (std::string& written : parameters) {
    Parameter parameter{std::move(written), false};
    if (parameter.name.ends_with('?')) {
      parameter.name.pop_back();
      parameter.optional = true;
    }
    if (parameter.name.empty() || !std::all_of(parameter.name.begin(), parameter.name.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        }))
      throw std::logic_error("the command " + wire_name + " declares a parameter \"" + parameter.name +
                             "\" that is not a plain name");
    entry.parameters.push_back(std::move(parameter));
  }
  // emplace leaves an existing entry alone, so a duplicate name is reported and does not replace
  // the first command.
  if (!commands_.emplace(wire_name, std::move(entry)).second)
    throw std::logic_error("the command " + wire_name + " is registered twice");
}

const Command* CommandRegistry::find(std::string_view wire_name) const {
  auto it = commands_.find(wire_name);
  return it == commands_.end() ? nullptr : &it->second.command;
}

std::vector<CommandDeclaration> CommandRegistry::declarations() const {
  std::vector<CommandDeclaration> out;
  out.reserve(commands_.size());
  for (const auto& [name, entry] : commands_) out.push_back({name, entry.parameters});
  return out;
}

namespace {

using nlohmann::json;

[[noreturn]] void refuse(const char* name, const char* shape) {
  throw std::invalid_argument(std::string("the argument \"") + name + "\" must be " + shape);
}

// The member, or nothing when it is missing or null.
const json* member(const json& args, const char* name) {
  // Arguments that are not an object count as having no members, so a required one is then refused
  // by name.
  if (!args.is_object()) return nullptr;
  auto it = args.find(name);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

const json& required(const json& args, const char* name, const char* shape) {
  const json* found = member(args, name);
  if (found == nullptr) refuse(name, shape);
  return *found;
}

// With a range of -10 to 10, 18446744073709551615 would read as -1 and pass if the unsigned check
// were missing. A floating-point value is refused even when it is whole: 3 passes, 3.0 does not.
std::int64_t integer_of(const json& value, const char* name, std::int64_t min, std::int64_t max) {
  const std::string shape = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  // Unsigned numbers past the signed range would wrap when read as signed.
  if (!value.is_number_integer() ||
      (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) ||
      value.get<std::int64_t>() < min || value.get<std::int64_t>() > max)
    refuse(name, shape.c_str());
  return value.get<std::int64_t>();
}

}  // namespace

std::string string_arg(const json& args, const char* name) {
  const json& value = required(args, name, "a string");
  if (!value.is_string()) refuse(name, "a string");
  return value.get<std::string>();
}

std::optional<std::string> optional_string_arg(const json& args, const char* name) {
  // Only a missing or null member gives nothing; one of the wrong type still throws in string_arg.
  if (member(args, name) == nullptr) return std::nullopt;
  return string_arg(args, name);
}

std::string string_arg(const json& args, const char* name, std::size_t max_bytes) {
  std::string text = string_arg(args, name);
  check_length(text, name, max_bytes);
  return text;
}

std::optional<std::string> optional_string_arg(const json& args, const char* name, std::size_t max_bytes) {
  std::optional<std::string> text = optional_string_arg(args, name);
  if (text) check_length(*text, name, max_bytes);
  return text;
}

void check_length(std::string_view text, const char* name, std::size_t max_bytes) {
  // The limit counts bytes, not characters: "å" takes two bytes in UTF-8 and fails a limit of 1. A
  // text of exactly max_bytes passes.
  if (text.size() > max_bytes) refuse(name, ("at most " + std::to_string(max_bytes) + " bytes long").c_str());
}

bool bool_arg(const json& args, const char* name) {
  const json& value = required(args, name, "true or false");
  if (!value.is_boolean()) refuse(name, "true or false");
  return value.get<bool>();
}

std::optional<bool> optional_bool_arg(const json& args, const char* name) {
  if (member(args, name) == nullptr) return std::nullopt;
  return bool_arg(args, name);
}

std::int64_t integer_arg(const json& args, const char* name, std::int64_t min, std::int64_t max) {
  const std::string shape = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  return integer_of(required(args, name, shape.c_str()), name, min, max);
}

double number_arg(const json& args, const char* name, double min, double max) {
  const json& value = required(args, name, "a number");
  if (!value.is_number()) refuse(name, "a number");
  const double number = value.get<double>();
  // The test is negated so that NaN, for which both comparisons are false, is refused as well.
  if (!(number >= min && number <= max)) {
    std::ostringstream shape;
    shape << "a number from " << min << " to " << max;
    refuse(name, shape.str().c_str());
  }
  return number;
}

// The reference points into args and must not outlive it.
const json& object_arg(const json& args, const char* name) {
  const json& value = required(args, name, "an object");
  if (!value.is_object()) refuse(name, "an object");
  return value;
}

// Returns by value because the empty default is a temporary, to which a reference would dangle.
json optional_object_arg(const json& args, const char* name) {
  if (member(args, name) == nullptr) return json::object();
  return object_arg(args, name);
}

Window window_arg(const Invocation& inv, const char* name) {
  // Without a label the command acts on the window that called it. A label that is given, even an
  // empty one, is looked up as it stands.
  const std::string label = optional_string_arg(inv.args, name).value_or(inv.caller.window);
  std::optional<Window> window = inv.app.get_window(label);
  if (!window) throw std::invalid_argument("there is no window labelled \"" + label + "\"");
  return *window;
}

}  // namespace webshell
