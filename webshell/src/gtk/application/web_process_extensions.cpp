/*
 * Works out from the running program's own path where its web process module lies, and gives the
 * engine that folder only once the module is found there.
 */
#include "gtk/application/web_process_extensions.hpp"

#include <string>

#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

constexpr const char* FRAME_RULES = "libwebshell-frame-rules.so";

}  // namespace

Status load_web_process_extensions(WebKitWebContext* context) {
  const OwnedString program(g_file_read_link("/proc/self/exe", nullptr));
  if (!program) return Error{"cannot tell where the program is installed"};
  const OwnedString folder(g_path_get_dirname(program.get()));
  const OwnedString name(g_path_get_basename(program.get()));
  // For /opt/x/bin/shell this gives /opt/x/bin/../lib/shell/web-process: the program's file name
  // picks the folder, so renaming the program alone makes the check below fail.
  const OwnedString extensions(
      g_build_filename(folder.get(), "..", "lib", name.get(), "web-process", nullptr));
  const OwnedString rules(g_build_filename(extensions.get(), FRAME_RULES, nullptr));
  if (!g_file_test(rules.get(), G_FILE_TEST_IS_REGULAR))
    return Error{std::string("the shell's rules for frames are missing: ") + rules.get()};
  webkit_web_context_set_web_process_extensions_directory(context, extensions.get());
  return {};
}

}  // namespace webshell::gtk
