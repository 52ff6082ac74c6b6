#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/app/app_handle.hpp"
#include "webshell/bridge/permissions.hpp"

namespace webshell {

// Where a bridge call came from.
struct Caller {
  std::string window;   // label of the calling window
  std::string webview;  // label of the calling web view
  std::string url;      // address of the calling document, as the engine reports it
  std::string token;    // identifies the calling document for as long as it is shown
};

// How a call ended for the page: its promise resolved with a value or rejected with an error.
enum class Settled { resolved, rejected };

// The answer to one call. Copyable and usable from any thread; only the first answer
// counts, and a call nobody answers is rejected when its last Reply goes away.
class Reply {
 public:
  using Sink = std::function<void(Settled settled, nlohmann::json value_or_error)>;
  explicit Reply(Sink sink);

  void resolve(nlohmann::json value = nullptr) const;
  void reject(std::string error) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// One call of a command that the permission table allowed.
struct Invocation {
  AppHandle app;
  Caller caller;
  nlohmann::json args;                  // always an object
  std::vector<const UrlScope*> scopes;  // of the grants that allowed the call
};

// A command runs on the main thread; it may answer at once or later, from any thread.
// Errors: a command refuses a call it cannot take by throwing std::invalid_argument (the
// page's arguments are wrong; the readers below do it) or std::runtime_error (the shell
// cannot do it now); the bridge answers the page with the exception's text. A failure that
// comes later, from the desktop or another thread, is a Reply::reject with its Error's text.
// No other exception leaves a command.
using Command = std::function<void(const Invocation&, Reply)>;

// A member of a command's arguments object.
struct Parameter {
  std::string name;
  bool optional = false;
};

// A command as pages see it: its wire name ("plugin:<service>|<operation>") and the members
// of the arguments object it reads, in the order the page API's reference lists them.
struct CommandDeclaration {
  std::string wire_name;
  std::vector<Parameter> parameters;
};

// The commands pages can call, by wire name. Each is declared once, where it is added with
// its handler; the page API's reference and scripts are held to these declarations by tests.
class CommandRegistry {
 public:
  // `parameters` are the members the command reads, written as the reference writes them:
  // {"rid", "at?", "window?"}, "?" marking an optional one; {} for a command that reads
  // none. Throws std::logic_error when the name is taken (two facilities claiming one
  // command is a programming error) or a parameter is not a plain name.
  void add(std::string wire_name, std::vector<std::string> parameters, Command command);
  const Command* find(std::string_view wire_name) const;
  // Every registered command, by wire name.
  std::vector<CommandDeclaration> declarations() const;

 private:
  struct Entry {
    std::vector<Parameter> parameters;
    Command command;
  };
  std::map<std::string, Entry, std::less<>> commands_;
};

// The readers of a call's arguments, which every command uses. A page sends whatever it
// likes: each reader throws std::invalid_argument naming the member when it is missing (for
// the required ones) or of another type, and the bridge answers the call with that text.
// The optional readers take a missing member and null alike as absent. `args` or an object
// read from it may be any JSON value; anything but an object has no members.
std::string string_arg(const nlohmann::json& args, const char* name);
std::optional<std::string> optional_string_arg(const nlohmann::json& args, const char* name);
// A text the shell keeps holds at most `max_bytes`: a longer one is refused with "the argument
// "<name>" must be at most <max_bytes> bytes long", before anything keeps it.
std::string string_arg(const nlohmann::json& args, const char* name, std::size_t max_bytes);
std::optional<std::string> optional_string_arg(const nlohmann::json& args, const char* name,
                                               std::size_t max_bytes);
// The same refusal for a text read some other way.
void check_length(std::string_view text, const char* name, std::size_t max_bytes);
bool bool_arg(const nlohmann::json& args, const char* name);
std::optional<bool> optional_bool_arg(const nlohmann::json& args, const char* name);
// A whole number from `min` to `max`; fractions and numbers out of range are refused.
std::int64_t integer_arg(const nlohmann::json& args, const char* name, std::int64_t min, std::int64_t max);
// Any number from `min` to `max`, fractions too.
double number_arg(const nlohmann::json& args, const char* name, double min, double max);
// An object member; the optional one gives an empty object when it is absent.
const nlohmann::json& object_arg(const nlohmann::json& args, const char* name);
nlohmann::json optional_object_arg(const nlohmann::json& args, const char* name);
// The window a call is about: the one labelled by the member `name`, or the caller's own
// when it is absent. Throws std::invalid_argument when there is no such window.
Window window_arg(const Invocation& inv, const char* name);

}  // namespace webshell
