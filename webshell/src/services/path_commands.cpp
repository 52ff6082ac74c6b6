/*
 * Offers path operations to pages as commands: each handler reads its JSON arguments, calls a
 * function of path_logic and resolves the reply with the result. Malformed path lists and folders
 * the desktop lacks end in exceptions instead of a reply. Two commands also use outside state:
 * resolve reads the process's working directory, and resolve_directory the desktop's folders and
 * the application's identifier.
 */
#include "services/path_commands.hpp"

#include <unistd.h>

#include <stdexcept>

#include "services/path_logic.hpp"
#include "webshell/app/app_handle.hpp"

namespace webshell::detail {
namespace {

// One element that is not a string refuses the whole list. An empty list passes: join then gives
// "." and resolve the working directory.
std::vector<std::string> paths_arg(const nlohmann::json& args) {
  auto it = args.find("paths");
  if (it == args.end() || !it->is_array())
    throw std::invalid_argument("the argument \"paths\" must be an array of strings");
  std::vector<std::string> paths;
  for (const auto& p : *it) {
    if (!p.is_string()) throw std::invalid_argument("the argument \"paths\" must be an array of strings");
    paths.push_back(p.get<std::string>());
  }
  return paths;
}

// The buffer must also take the ending null character; getcwd fails on a longer path, which throws
// here instead of cutting it short.
std::string working_directory() {
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr)
    throw std::runtime_error("the working directory cannot be read");
  return buffer.data();
}

// The function pointer is copied into the handler, and `op` returns a string of its own, so the
// reply keeps no view into the arguments.
Command on_path(std::string (*op)(std::string_view)) {
  return [op](const Invocation& inv, Reply reply) { reply.resolve(op(string_arg(inv.args, "path"))); };
}

}  // namespace

void add_path_commands(CommandRegistry& commands, platform::Desktop& desktop) {
  commands.add("plugin:path|normalize", {"path"}, on_path(&path::normalize));
  commands.add("plugin:path|dirname", {"path"}, on_path(&path::dirname));
  commands.add("plugin:path|extname", {"path"}, on_path(&path::extname));
  commands.add("plugin:path|is_absolute", {"path"}, [](const Invocation& inv, Reply reply) {
    reply.resolve(path::is_absolute(string_arg(inv.args, "path")));
  });
  commands.add("plugin:path|basename", {"path", "ext?"}, [](const Invocation& inv, Reply reply) {
    // A missing extension becomes an empty one, for which basename cuts nothing.
    const std::string ext = optional_string_arg(inv.args, "ext").value_or("");
    reply.resolve(path::basename(string_arg(inv.args, "path"), ext));
  });
  commands.add("plugin:path|join", {"paths"},
               [](const Invocation& inv, Reply reply) { reply.resolve(path::join(paths_arg(inv.args))); });
  commands.add("plugin:path|resolve", {"paths"}, [](const Invocation& inv, Reply reply) {
    // The directory is read at each call, so a change of it while the program runs is seen.
    reply.resolve(path::resolve(paths_arg(inv.args), working_directory()));
  });
  commands.add("plugin:path|resolve_directory", {"directory", "path?"},
               [&desktop](const Invocation& inv, Reply reply) {
                 std::string dir =
                     path::directory(string_arg(inv.args, "directory"), desktop.user_directories(),
                                     inv.app.context().config.identity.identifier);
                 if (const std::optional<std::string> below = optional_string_arg(inv.args, "path")) {
                   // join would quietly put an absolute path below the folder, turning "/x" into
                   // "<folder>/x", so it is refused instead.
                   if (path::is_absolute(*below))
                     throw std::invalid_argument("the argument \"path\" must be relative");
                   // Only this branch normalises; without "path" the folder is returned as the
                   // desktop gives it.
                   dir = path::join({dir, *below});
                 }
                 reply.resolve(dir);
               });
}

}  // namespace webshell::detail
