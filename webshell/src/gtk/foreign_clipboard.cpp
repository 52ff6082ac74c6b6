#include "foreign_clipboard.hpp"

#include <memory>
#include <string>
#include <vector>

#include "text/html_text.hpp"

namespace webshell::gtk {
namespace {

constexpr gsize MAX_CLIPBOARD_TEXT = 16 * 1024 * 1024;
constexpr gsize CHUNK = 64 * 1024;
constexpr const char* UTF8_TEXT = "text/plain;charset=utf-8";

}  // namespace

// One clipboard being read: which forms to read, what each gave, and whether the clipboard
// changed since (then what was read is stale).
struct ForeignClipboard::Reading {
  ForeignClipboard* owner;
  unsigned generation;  // the change it reads
  bool text_wanted;
  bool html_wanted;
  std::string mime;  // the form being read now
  ObjectRef<GInputStream> stream;
  std::string data;
  std::string text;
  std::string html;
};

ForeignClipboard::ForeignClipboard(GdkDisplay* display)
    : clipboard_(gdk_display_get_clipboard(display)), cancel_(adopt(g_cancellable_new())) {
  g_signal_connect(clipboard_, "changed", G_CALLBACK(on_changed), this);
}

ForeignClipboard::~ForeignClipboard() {
  g_cancellable_cancel(cancel_.get());
  g_signal_handlers_disconnect_by_data(clipboard_, this);
}

void ForeignClipboard::on_changed(GdkClipboard* clipboard, gpointer data) {
  ++static_cast<ForeignClipboard*>(data)->generation_;
  if (gdk_clipboard_is_local(clipboard)) return;  // the shell's own, or a page's copy
  GdkContentFormats* formats = gdk_clipboard_get_formats(clipboard);
  gsize count = 0;
  const char* const* mimes = gdk_content_formats_get_mime_types(formats, &count);
  bool text = false;
  bool html = false;
  for (gsize i = 0; i < count; ++i) {
    const std::string mime = mimes[i];
    if (mime == "text/plain") return;  // the engine lists it as it is
    if (mime == UTF8_TEXT)
      text = true;
    else if (mime == "text/html")
      html = true;
    else
      return;  // something besides text: offering text alone would lose it
  }
  if (!text && !html) return;
  auto* self = static_cast<ForeignClipboard*>(data);
  self->next(std::make_unique<Reading>(Reading{self, self->generation_, text, html, {}, {}, {}, {}, {}}));
}

void ForeignClipboard::next(std::unique_ptr<Reading> reading) {
  if (reading->generation != generation_) return;  // changed while it was read: the change has its own reading
  const char* mime = reading->text_wanted ? UTF8_TEXT : reading->html_wanted ? "text/html" : nullptr;
  if (mime == nullptr) return offer(*reading);
  (reading->text_wanted ? reading->text_wanted : reading->html_wanted) = false;
  reading->mime = mime;
  reading->data.clear();
  const char* mimes[] = {mime, nullptr};
  gdk_clipboard_read_async(clipboard_, mimes, G_PRIORITY_DEFAULT, cancel_.get(), on_stream,
                           Box<Reading>::give(std::move(reading)));
}

void ForeignClipboard::on_stream(GObject* clipboard, GAsyncResult* result, gpointer data) {
  auto reading = Box<Reading>::take(data);
  OwnedError error;
  GInputStream* stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(clipboard), result, nullptr, error.out());
  if (stream == nullptr) return;  // gone, or the program did not answer: the clipboard stays as it is
  reading->stream = adopt(stream);
  ForeignClipboard* self = reading->owner;
  g_input_stream_read_bytes_async(stream, CHUNK, G_PRIORITY_DEFAULT, self->cancel_.get(), on_chunk,
                                  Box<Reading>::give(std::move(reading)));
}

void ForeignClipboard::on_chunk(GObject* stream, GAsyncResult* result, gpointer data) {
  auto reading = Box<Reading>::take(data);
  OwnedError error;
  const OwnedBytes bytes(g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, error.out()));
  if (!bytes) return;
  gsize size = 0;
  const void* chunk = g_bytes_get_data(bytes.get(), &size);
  ForeignClipboard* self = reading->owner;
  if (size == 0) {
    (reading->mime == UTF8_TEXT ? reading->text : reading->html) = std::move(reading->data);
    reading->stream.reset();
    return self->next(std::move(reading));
  }
  if (reading->data.size() + size > MAX_CLIPBOARD_TEXT) return;  // too much to offer again
  reading->data.append(static_cast<const char*>(chunk), size);
  g_input_stream_read_bytes_async(G_INPUT_STREAM(stream), CHUNK, G_PRIORITY_DEFAULT, self->cancel_.get(), on_chunk,
                                  Box<Reading>::give(std::move(reading)));
}

void ForeignClipboard::offer(const Reading& reading) {
  const OwnedString valid(g_utf8_make_valid(reading.text.data(), static_cast<gssize>(reading.text.size())));
  std::string text = valid.get();
  if (text.empty() && !reading.html.empty()) text = detail::html_to_plain_text(reading.html);
  if (text.empty()) return;
  std::vector<GdkContentProvider*> forms;
  for (const char* mime : {UTF8_TEXT, "text/plain"}) {
    const OwnedBytes bytes(g_bytes_new(text.data(), text.size()));
    forms.push_back(gdk_content_provider_new_for_bytes(mime, bytes.get()));
  }
  if (!reading.html.empty()) {
    const OwnedBytes bytes(g_bytes_new(reading.html.data(), reading.html.size()));
    forms.push_back(gdk_content_provider_new_for_bytes("text/html", bytes.get()));
  }
  const ObjectRef<GdkContentProvider> all = adopt(gdk_content_provider_new_union(forms.data(), forms.size()));
  gdk_clipboard_set_content(clipboard_, all.get());
}

}  // namespace webshell::gtk
