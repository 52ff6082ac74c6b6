#include "foreign_clipboard.hpp"

#include <memory>
#include <string>
#include <vector>

#include "stream_read.hpp"
#include "text/html_text.hpp"

namespace webshell::gtk {
namespace {

constexpr gsize MAX_CLIPBOARD_TEXT = 16 * 1024 * 1024;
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
  self->next(std::make_shared<Reading>(Reading{self, self->generation_, text, html, {}, {}, {}}));
}

void ForeignClipboard::next(const std::shared_ptr<Reading>& reading) {
  if (reading->generation != generation_) return;  // changed while it was read: the change has its own reading
  const char* mime = reading->text_wanted ? UTF8_TEXT : reading->html_wanted ? "text/html" : nullptr;
  if (mime == nullptr) return offer(*reading);
  (reading->text_wanted ? reading->text_wanted : reading->html_wanted) = false;
  reading->mime = mime;
  const char* mimes[] = {mime, nullptr};
  gdk_clipboard_read_async(clipboard_, mimes, G_PRIORITY_DEFAULT, cancel_.get(), on_stream,
                           Box<std::shared_ptr<Reading>>::make(reading));
}

void ForeignClipboard::on_stream(GObject* clipboard, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<Reading> reading = *Box<std::shared_ptr<Reading>>::take(data);
  OwnedError error;
  const ObjectRef<GInputStream> stream =
      adopt(gdk_clipboard_read_finish(GDK_CLIPBOARD(clipboard), result, nullptr, error.out()));
  if (!stream) return;  // gone, or the program did not answer: the clipboard stays as it is
  read_to_end(stream.get(), MAX_CLIPBOARD_TEXT, reading->owner->cancel_.get(), [reading](StreamRead read) {
    // Cancelled with its owner; failed or too much to offer again: left as it is.
    if (read.end != StreamRead::End::complete) return;
    (reading->mime == UTF8_TEXT ? reading->text : reading->html) = std::move(read.data);
    reading->owner->next(reading);
  });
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
