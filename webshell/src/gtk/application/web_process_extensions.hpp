#pragma once

#include <webkit/webkit.h>

#include "webshell/base/result.hpp"

namespace webshell::gtk {

// Has the engine load the shell's own code into its web processes (web_process/frame_rules.cpp:
// what frames of another origin than their page may not do). It is installed beside the
// program, in ../lib/<program>/web-process/ from the program's folder, and in the build the
// same way. Without it the shell does not start: it would let every frame read the
// clipboard and print. Before the first web view.
Status load_web_process_extensions(WebKitWebContext* context);

}  // namespace webshell::gtk
