// Writing to a connection whose peer has gone raises the broken-pipe signal, and its
// default action ends the process. A browser that closes the sign-in page early must cost
// one failed write, never the program, so the whole process ignores the signal before
// `main` runs; the sign-in code's own writes also pass MSG_NOSIGNAL.
//
// This file is an interface source of the orvantis_signin library: it is compiled into
// every executable that links sign-in, as one of the executable's own object files, so
// the linker cannot drop it the way it drops an unreferenced member of a static library.
#include <signal.h>

namespace {

[[maybe_unused]] const bool broken_pipe_ignored = [] {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  return sigaction(SIGPIPE, &ignore, nullptr) == 0;
}();

}  // namespace
