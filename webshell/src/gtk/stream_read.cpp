/*
 * Reads a stream to its end as a chain of asynchronous reads. read_to_end puts the request into a
 * Reading, read_next starts one read and gives the Reading away as the callback's data, and
 * on_chunk takes it back, then either calls `done` or hands it on to the next read. The Reading
 * has one owner at each step, so it is freed on whichever path ends the chain.
 */
#include "gtk/stream_read.hpp"

#include <memory>
#include <utility>

#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {
namespace {

constexpr gsize CHUNK = 64 * 1024;

struct Reading {
  ObjectRef<GInputStream> stream;
  gsize max;
  ObjectRef<GCancellable> cancel;
  std::function<void(StreamRead)> done;
  std::string data;
};

void on_chunk(GObject* stream, GAsyncResult* result, gpointer data);

void read_next(std::unique_ptr<Reading> reading) {
  // Both pointers are read out before the call because `reading` is moved from within its
  // arguments, whose order of evaluation is unspecified.
  GInputStream* stream = reading->stream.get();
  GCancellable* cancel = reading->cancel.get();
  g_input_stream_read_bytes_async(stream, CHUNK, G_PRIORITY_DEFAULT, cancel, on_chunk,
                                  Box<Reading>::give(std::move(reading)));
}

void on_chunk(GObject* stream, GAsyncResult* result, gpointer data) {
  auto reading = Box<Reading>::take(data);
  OwnedError error;
  const OwnedBytes bytes(g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, error.out()));
  if (!bytes) {
    const bool cancelled = error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED);
    return reading->done(
        {cancelled ? StreamRead::End::cancelled : StreamRead::End::failed, {}, error.message()});
  }
  gsize size = 0;
  const void* chunk = g_bytes_get_data(bytes.get(), &size);
  // An empty chunk without an error is how GIO reports the end of the stream.
  if (size == 0) return reading->done({StreamRead::End::complete, std::move(reading->data), {}});
  // Checked before appending, so `data` never exceeds `max`, and exactly `max` bytes still pass.
  // With max 100000, a first chunk of 65536 fits; a second of 40000 would make 105536 and ends the
  // read, its data dropped.
  if (reading->data.size() + size > reading->max) return reading->done({StreamRead::End::too_large, {}, {}});
  reading->data.append(static_cast<const char*>(chunk), size);
  read_next(std::move(reading));
}

}  // namespace

void read_to_end(GInputStream* stream, gsize max, GCancellable* cancel,
                 std::function<void(StreamRead)> done) {
  read_next(std::make_unique<Reading>(
      Reading{ref_of(stream), max, cancel != nullptr ? ref_of(cancel) : nullptr, std::move(done), {}}));
}

}  // namespace webshell::gtk
