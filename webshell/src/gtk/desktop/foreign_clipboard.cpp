#include "gtk/desktop/foreign_clipboard.hpp"

#include <memory>
#include <string>
#include <vector>

#include "gtk/stream_read.hpp"
#include "text/html_text.hpp"
#include "webshell/base/page_bounds.hpp"

namespace webshell::gtk {
namespace {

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
    : clipboard_(gdk_display_get_clipboard(display)),
      toplevels_(gtk_window_get_toplevels()),
      cancel_(adopt(g_cancellable_new())) {
  g_signal_connect(clipboard_, "changed", G_CALLBACK(on_changed), this);
  g_signal_connect(toplevels_, "items-changed", G_CALLBACK(on_toplevels), this);
  on_toplevels(toplevels_, 0, 0, g_list_model_get_n_items(toplevels_), this);
}

ForeignClipboard::~ForeignClipboard() {
  g_cancellable_cancel(cancel_.get());
  g_signal_handlers_disconnect_by_data(clipboard_, this);
  g_signal_handlers_disconnect_by_data(toplevels_, this);
  for (guint i = 0; i < g_list_model_get_n_items(toplevels_); ++i) {
    const ObjectRef<GObject> window = adopt(static_cast<GObject*>(g_list_model_get_item(toplevels_, i)));
    g_signal_handlers_disconnect_by_data(window.get(), this);
  }
}

void ForeignClipboard::on_changed(GdkClipboard*, gpointer self) {
  ++static_cast<ForeignClipboard*>(self)->generation_;
  static_cast<ForeignClipboard*>(self)->look();
}

void ForeignClipboard::on_toplevels(GListModel* toplevels, guint position, guint, guint added,
                                    gpointer self) {
  // A window leaves the list when it is destroyed, and its handler goes with it.
  for (guint i = position; i < position + added; ++i) {
    const ObjectRef<GObject> window = adopt(static_cast<GObject*>(g_list_model_get_item(toplevels, i)));
    if (g_signal_handler_find(window.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, self) == 0)
      g_signal_connect(window.get(), "notify::is-active", G_CALLBACK(on_active), self);
  }
}

void ForeignClipboard::on_active(GObject* window, GParamSpec*, gpointer self) {
  if (gtk_window_is_active(GTK_WINDOW(window))) static_cast<ForeignClipboard*>(self)->look();
}

bool ForeignClipboard::shell_active() const {
  for (guint i = 0; i < g_list_model_get_n_items(toplevels_); ++i) {
    const ObjectRef<GObject> window = adopt(static_cast<GObject*>(g_list_model_get_item(toplevels_, i)));
    if (gtk_window_is_active(GTK_WINDOW(window.get()))) return true;
  }
  return false;
}

void ForeignClipboard::look() {
  if (read_ == generation_ || !shell_active()) return;
  if (gdk_clipboard_is_local(clipboard_)) return;  // the shell's own, or a page's copy
  GdkContentFormats* formats = gdk_clipboard_get_formats(clipboard_);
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
  read_ = generation_;
  next(std::make_shared<Reading>(Reading{this, generation_, text, html, {}, {}, {}}));
}

void ForeignClipboard::next(const std::shared_ptr<Reading>& reading) {
  if (reading->generation != generation_)
    return;  // changed while it was read: the change has its own reading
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
  read_to_end(stream.get(), MAX_CLIPBOARD_TEXT_BYTES, reading->owner->cancel_.get(),
              [reading](StreamRead read) {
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
