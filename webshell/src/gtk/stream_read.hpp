#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

namespace webshell::gtk {

// What reading a stream to its end gave.
struct StreamRead {
  enum class End { complete, too_large, failed, cancelled };
  End end;
  std::string data;   // all of it, when complete
  std::string error;  // why, when failed
};

// Reads `stream` to its end on the main loop, a chunk at a time, keeping at most `max` bytes,
// and calls `done` once with what it got. A read cancelled through `cancel` (which may be
// null) ends with End::cancelled: the owner that cancelled it may be gone by then, so `done`
// must touch nothing of that owner's in that case.
void read_to_end(GInputStream* stream, gsize max, GCancellable* cancel, std::function<void(StreamRead)> done);

}  // namespace webshell::gtk
