/*
 * Takes drops on the web view and hands them to the page as script calls. While a drag hovers, its
 * formats, and for address lists a peek at the first bytes, decide which kinds the page is told. A
 * drop is then read as a stream in one format; a list made up of files goes on to a worker thread,
 * and everything else is delivered directly. Each step is asynchronous and shares one cancellable,
 * which the destructor triggers, so callbacks must rule out cancellation before they touch the
 * object. A drop that was taken must end in gdk_drop_finish on every path.
 */
#include "gtk/window/page_drops.hpp"

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "gtk/stream_read.hpp"
#include "gtk/window/gtk_bridge.hpp"
#include "js/page_drops_js.hpp"

namespace webshell::gtk {
namespace {

// The forms a drop is read in, most wanted first: a list of files or links, text, markup,
// a picture.
constexpr const char* READ_AS[] = {"text/uri-list", "text/plain;charset=utf-8",
                                   "UTF8_STRING",   "text/plain",
                                   "TEXT",          "STRING",
                                   "text/html",     "image/png",
                                   nullptr};

// The size is passed explicitly, so the bytes need no terminating zero. The newline puts the call
// that run() appends on a line of its own.
std::string drops_script() {
  return std::string(reinterpret_cast<const char*>(detail::js::page_drops), detail::js::page_drops_size) +
         "\n";
}

// What a drag holds, as the page's dataTransfer.types will name it; the data comes with the
// drop. A list of addresses is told apart (files or links) by reading its first line.
nlohmann::json kinds_of(GdkDrop* drop, bool addresses_are_files) {
  GdkContentFormats* formats = gdk_drop_get_formats(drop);
  const auto offered = [formats](const char* mime) {
    return gdk_content_formats_contain_mime_type(formats, mime) != FALSE;
  };
  // Files hide every other kind. A dragged web link that also offers markup gives text/uri-list,
  // text/plain and text/html instead.
  if (offered("image/png") || (offered("text/uri-list") && addresses_are_files))
    return nlohmann::json::array({"Files"});
  nlohmann::json kinds = nlohmann::json::array();
  if (offered("text/uri-list")) kinds.push_back("text/uri-list");
  // A list of links counts as plain text even when the source offers none, because deliver()
  // passes the first link on as text/plain.
  if (offered("text/uri-list") || offered("text/plain;charset=utf-8") || offered("UTF8_STRING") ||
      offered("text/plain"))
    kinds.push_back("text/plain");
  if (offered("text/html")) kinds.push_back("text/html");
  return kinds;
}

// Picks a single action, because GDK wants exactly one when a drop is finished. Copy is preferred,
// so that the source keeps its data: move and link offered together give move, and an offer with
// none of the three gives 0, which means refused.
GdkDragAction copy_or_other(GdkDrop* drop) {
  const GdkDragAction offered = gdk_drop_get_actions(drop);
  for (GdkDragAction action : {GDK_ACTION_COPY, GDK_ACTION_MOVE, GDK_ACTION_LINK})
    if ((offered & action) != 0) return action;
  return GdkDragAction(0);
}

std::string base64(const void* data, gsize size) {
  const OwnedString text(g_base64_encode(static_cast<const guchar*>(data), size));
  return text.get();
}

// The dropped files, read in a worker thread: each a regular file, all within the bounds.
struct ReadFiles {
  // Filled in on the main thread before the task starts; the worker then writes the two fields
  // below, and the main thread reads them only once the task is done.
  std::vector<std::string> paths;
  std::string json;  // the page's files, when all could be read
  std::string refusal;
};

void read_files(GTask* task, gpointer /*source*/, gpointer data, GCancellable* cancellable) {
  auto& work = *static_cast<ReadFiles*>(data);
  // The count is checked before any file is touched. A refusal still returns TRUE, because the
  // outcome travels in the task's data and not in its return value.
  if (work.paths.size() > MAX_DROPPED_FILES) {
    work.refusal = "at most " + std::to_string(MAX_DROPPED_FILES) + " files can be dropped at once";
    g_task_return_boolean(task, TRUE);
    return;
  }
  nlohmann::json files = nlohmann::json::array();
  std::size_t total = 0;
  for (const std::string& path : work.paths) {
    // Stopping here leaves a partial list without a refusal. on_files() checks for cancellation
    // first, so that list never reaches the page.
    if (g_cancellable_is_cancelled(cancellable)) break;
    const OwnedString name(g_path_get_basename(path.c_str()));
    GStatBuf about;
    // g_stat follows symbolic links, so a link to a regular file is accepted. Folders, pipes and
    // devices are turned away before they are opened; reading a pipe could block the worker.
    if (g_stat(path.c_str(), &about) != 0 || !S_ISREG(about.st_mode)) {
      work.refusal =
          std::string("\"") + name.get() + "\" is not a file that can be read (folders cannot be dropped)";
      break;
    }
    // The sizes are added up before the contents are read, so a file that breaks the bound is not
    // loaded first. The message shifts by 20 bits to get from bytes to MB: 5242880 would be shown
    // as 5.
    total += static_cast<std::size_t>(about.st_size);
    if (total > MAX_DROPPED_BYTES) {
      work.refusal =
          "the files dropped at once may hold at most " + std::to_string(MAX_DROPPED_BYTES >> 20) + " MB";
      break;
    }
    gchar* contents = nullptr;
    gsize size = 0;
    OwnedError error;
    // The file may have grown since its size was taken, so the size read is checked again. In that
    // case there is no GLib error, and the fallback text explains the refusal. The buffer has no
    // owner yet, hence the g_free, which also accepts null.
    if (!g_file_get_contents(path.c_str(), &contents, &size, error.out()) || size > MAX_DROPPED_BYTES) {
      g_free(contents);
      work.refusal =
          std::string("\"") + name.get() + "\" cannot be read: " + error.message("it changed size");
      break;
    }
    const OwnedString held(contents);
    // The guess uses both the name and the contents. A type that stays unknown is given to the
    // page as an empty string.
    const OwnedString guessed(
        g_content_type_guess(name.get(), reinterpret_cast<const guchar*>(contents), size, nullptr));
    const OwnedString mime(g_content_type_get_mime_type(guessed.get()));
    nlohmann::json file;
    file["name"] = name.get();
    file["type"] = mime && !g_content_type_is_unknown(guessed.get()) ? mime.get() : "";
    // From seconds to the milliseconds JavaScript dates count in: 1700000000 becomes
    // 1700000000000.
    file["modified"] = static_cast<double>(about.st_mtime) * 1000.0;
    file["data"] = base64(contents, size);
    files.push_back(std::move(file));
  }
  if (work.refusal.empty()) work.json = files.dump();
  g_task_return_boolean(task, TRUE);
}

}  // namespace

// One drop on its way in: the drop, where it landed, and what has been read of it so far.
struct PageDrops::Reading {
  // Not owned, and possibly gone once the cancellable has been triggered. Only the drop itself may
  // be used then.
  PageDrops* owner;
  ObjectRef<GdkDrop> drop;
  double x;
  double y;
  std::string mime;
  std::string data;
};

PageDrops::PageDrops(GtkWindow* window, WebKitWebView* view)
    : window_(window),
      view_(ref_of(view)),
      target_(GTK_EVENT_CONTROLLER(
          gtk_drop_target_async_new(nullptr, static_cast<GdkDragAction>(GDK_ACTION_ALL)))),
      cancel_(adopt(g_cancellable_new())) {
  // Before the engine's own drop target on the view: the first that takes a drop has it.
  gtk_event_controller_set_propagation_phase(target_, GTK_PHASE_CAPTURE);
  // Every drag is accepted whatever its formats, so that none falls through to the engine's
  // target. Unusable data is turned away after the drop instead.
  g_signal_connect(target_, "accept",
                   G_CALLBACK(+[](GtkDropTargetAsync*, GdkDrop*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  g_signal_connect(target_, "drag-enter", G_CALLBACK(on_motion), this);
  g_signal_connect(target_, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(target_, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(target_, "drop", G_CALLBACK(on_drop), this);
  // The view takes ownership of the controller here, so target_ is a plain pointer that stays
  // valid until the controller is removed.
  gtk_widget_add_controller(GTK_WIDGET(view_.get()), target_);
}

PageDrops::~PageDrops() {
  // Cancelling comes first, so that reads still under way report cancellation to their callbacks.
  // The handlers are disconnected while the controller still exists, as removing it gives up the
  // view's reference.
  g_cancellable_cancel(cancel_.get());
  g_signal_handlers_disconnect_by_data(target_, this);
  gtk_widget_remove_controller(GTK_WIDGET(view_.get()), target_);
}

void PageDrops::run(const std::string& call) {
  const std::string script = drops_script() + call;
  run_in_bridge_world(view_.get(), script);
}

GdkDragAction PageDrops::on_motion(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer data) {
  auto* self = static_cast<PageDrops*>(data);
  // GTK reports widget coordinates while the page counts in its own zoomed pixels: at a zoom of 2,
  // x = 300 is 150 for the page.
  const double zoom = webkit_web_view_get_zoom_level(self->view_.get());
  self->at_x_ = x / zoom;
  self->at_y_ = y / zoom;
  // Enter and motion share this handler, so a drag is classified only when its GdkDrop differs
  // from the one remembered, not on each movement.
  if (self->drag_.get() != drop) {
    self->drag_ = ref_of(drop);
    const bool addresses = gdk_content_formats_contain_mime_type(gdk_drop_get_formats(drop), "text/uri-list");
    self->kinds_ = kinds_of(drop, false).dump();
    if (addresses) {
      // The page hears of the drag once its kind is known, a moment later.
      self->kinds_.clear();
      static const char* const first[] = {"text/uri-list", nullptr};
      gdk_drop_read_async(drop, const_cast<const char**>(first), G_PRIORITY_DEFAULT, self->cancel_.get(),
                          on_peek_stream, self);
    }
  }
  self->moved();
  return copy_or_other(drop);
}

void PageDrops::moved() {
  // An empty string means the kind is still being read. A drag with no usable kind holds "[]",
  // which is not empty, so the page is still told about it.
  if (!kinds_.empty())
    run("webshellDrops.move(" + std::to_string(at_x_) + "," + std::to_string(at_y_) + "," + kinds_ + ")");
}

void PageDrops::on_peek_stream(GObject* drop, GAsyncResult* result, gpointer data) {
  OwnedError error;
  const ObjectRef<GInputStream> stream =
      adopt(gdk_drop_read_finish(GDK_DROP(drop), result, nullptr, error.out()));
  if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // gone with the window
  auto* self = static_cast<PageDrops*>(data);
  // When the list cannot be read, the drag is announced as links rather than left unannounced.
  if (!stream) return self->classified(GDK_DROP(drop), false);
  // One chunk is enough, because only the start of the first address matters.
  g_input_stream_read_bytes_async(stream.get(), 4096, G_PRIORITY_DEFAULT, self->cancel_.get(), on_peek_chunk,
                                  self);
}

void PageDrops::on_peek_chunk(GObject* stream, GAsyncResult* result, gpointer data) {
  OwnedError error;
  const OwnedBytes bytes(g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, error.out()));
  if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<PageDrops*>(data);
  // The drag may have left or been dropped while the chunk was being read; both clear drag_, and
  // there is nothing left to classify.
  if (!self->drag_) return;
  gsize size = 0;
  const char* start = bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
  self->classified(self->drag_.get(), size >= 5 && g_ascii_strncasecmp(start, "file:", 5) == 0);
}

void PageDrops::classified(GdkDrop* drop, bool files) {
  if (drag_.get() != drop) return;  // another drag by now
  kinds_ = kinds_of(drop, files).dump();
  // Repeats the last known position, since the pointer may be resting and no further motion event
  // need come.
  moved();
}

void PageDrops::on_leave(GtkDropTargetAsync*, GdkDrop*, gpointer data) {
  auto* self = static_cast<PageDrops*>(data);
  // Forgetting the drag makes on_motion() classify it afresh if it comes back over the view.
  self->drag_.reset();
  self->run("webshellDrops.leave()");
}

gboolean PageDrops::on_drop(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer data) {
  auto* self = static_cast<PageDrops*>(data);
  self->drag_.reset();
  const double zoom = webkit_web_view_get_zoom_level(self->view_.get());
  // The drop is referenced because it has to be finished long after this handler returns. The
  // landing point is fixed now, so a later zoom change does not move it.
  auto reading = std::make_unique<Reading>(Reading{self, ref_of(drop), x / zoom, y / zoom, {}, {}});
  gdk_drop_read_async(drop, const_cast<const char**>(READ_AS), G_PRIORITY_DEFAULT, self->cancel_.get(),
                      on_stream, Box<Reading>::give(std::move(reading)));
  return TRUE;
}

void PageDrops::on_stream(GObject* drop, GAsyncResult* result, gpointer data) {
  // Taken back from the callback data at once, so it is freed on every path. It is shared because
  // the stream callback and later the file task both need it.
  std::shared_ptr<Reading> reading = Box<Reading>::take(data);
  const char* mime = nullptr;
  OwnedError error;
  const ObjectRef<GInputStream> stream =
      adopt(gdk_drop_read_finish(GDK_DROP(drop), result, &mime, error.out()));
  if (!stream) {
    // Gone with the window, or offered in no form a page can take: nothing is dropped.
    gdk_drop_finish(GDK_DROP(drop), GdkDragAction(0));
    return;
  }
  reading->mime = mime;
  // The bound applies to what the stream itself carries. For a list of files that is only the
  // addresses; read_files() bounds their contents.
  read_to_end(stream.get(), MAX_DROPPED_BYTES, reading->owner->cancel_.get(), [reading](StreamRead read) {
    switch (read.end) {
      // The owner may be gone here, so only the drop is used.
      case StreamRead::End::cancelled: return gdk_drop_finish(reading->drop.get(), GdkDragAction(0));
      case StreamRead::End::failed:
        return reading->owner->refuse(*reading, "it could not be read: " + read.error);
      case StreamRead::End::too_large:
        return reading->owner->refuse(
            *reading, "it holds more than " + std::to_string(MAX_DROPPED_BYTES >> 20) + " MB");
      case StreamRead::End::complete:
        reading->data = std::move(read.data);
        return reading->owner->dropped(reading);
    }
  });
}

void PageDrops::dropped(const std::shared_ptr<Reading>& reading) {
  const std::string& mime = reading->mime;
  if (mime == "image/png") {
    nlohmann::json file;
    file["name"] = "image.png";
    file["type"] = "image/png";
    // g_get_real_time counts microseconds; dividing by 1000 gives the milliseconds the page
    // expects.
    file["modified"] = static_cast<double>(g_get_real_time() / 1000);
    file["data"] = base64(reading->data.data(), reading->data.size());
    deliver(*reading, nlohmann::json::array({std::move(file)}).dump());
    return;
  }
  if (mime == "text/uri-list") {
    const OwnedStrv uris(g_uri_list_extract_uris(reading->data.c_str()));
    std::vector<std::string> paths;
    bool all_files = uris && uris.get()[0] != nullptr;
    for (gchar** uri = uris.get(); all_files && *uri != nullptr; ++uri) {
      const OwnedString path(g_filename_from_uri(*uri, nullptr, nullptr));
      if (path)
        paths.emplace_back(path.get());
      else
        all_files = false;
    }
    if (all_files) {
      auto work = std::make_unique<ReadFiles>();
      work->paths = std::move(paths);
      GTask* task =
          g_task_new(nullptr, cancel_.get(), on_files, Box<std::shared_ptr<Reading>>::make(reading));
      g_task_set_task_data(task, Box<ReadFiles>::give(std::move(work)), Box<ReadFiles>::free_notify);
      g_task_run_in_thread(task, read_files);
      // The running task holds its own reference until on_files() has been called, so this one can
      // go.
      g_object_unref(task);
      return;
    }
  }
  deliver(*reading, "[]");
}

void PageDrops::on_files(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<Reading> reading = *Box<std::shared_ptr<Reading>>::take(data);
  // The work belongs to the task and stays valid only as long as the result does, which covers
  // this call.
  auto& work = *static_cast<ReadFiles*>(g_task_get_task_data(G_TASK(result)));
  // Checked before the owner is used, as the window may have gone while the worker was reading.
  if (g_cancellable_is_cancelled(g_task_get_cancellable(G_TASK(result)))) {
    gdk_drop_finish(reading->drop.get(), GdkDragAction(0));
    return;
  }
  if (!work.refusal.empty()) {
    reading->owner->refuse(*reading, work.refusal);
    return;
  }
  reading->owner->deliver(*reading, work.json);
}

void PageDrops::deliver(const Reading& reading, const std::string& files_json) {
  nlohmann::json texts = nlohmann::json::array();
  const std::string text = reading.mime == "image/png" ? "" : reading.data;
  if (reading.mime == "text/uri-list") {
    // Links go in as a browser gives them: the list, and the first link as the plain text.
    const OwnedStrv uris(g_uri_list_extract_uris(text.c_str()));
    texts.push_back(nlohmann::json::array({"text/uri-list", text}));
    // Comparing with "[]" tells links from files: only a drop without files gets the first address
    // as plain text.
    if (uris && uris.get()[0] != nullptr && files_json == "[]")
      texts.push_back(nlohmann::json::array({"text/plain", uris.get()[0]}));
  } else if (reading.mime == "text/html") {
    texts.push_back(nlohmann::json::array({"text/html", text}));
  } else if (reading.mime != "image/png") {
    // The older text formats need not be UTF-8, so invalid bytes are replaced before the text goes
    // into JSON.
    const OwnedString valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    texts.push_back(nlohmann::json::array({"text/plain", valid.get()}));
  }
  // Reports the same choice of action that on_motion() announced, worked out again from what the
  // source offers.
  gdk_drop_finish(reading.drop.get(), copy_or_other(reading.drop.get()));
  // The JSON is pasted in as script literals, so its quoting keeps the text from ending the call
  // early. Invalid UTF-8 left in a list or markup is replaced here, where the default handler
  // would throw.
  run("webshellDrops.drop(" + std::to_string(reading.x) + "," + std::to_string(reading.y) + "," + files_json +
      "," + texts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")");
  // The window that took the drop takes the keys, as the user is about to use what they dropped.
  gtk_window_present(window_);
}

void PageDrops::refuse(const Reading& reading, const std::string& why) {
  // Action 0 tells the source that nothing was taken, so it has no reason to delete its data as
  // after a move. The page gets a leave, which ends the drag it was told about.
  gdk_drop_finish(reading.drop.get(), GdkDragAction(0));
  run("webshellDrops.leave()");
  g_printerr("the drop was refused: %s\n", why.c_str());
  GtkWidget* message = gtk_message_dialog_new(
      window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_WARNING, GTK_BUTTONS_CLOSE, "Nothing was dropped");
  // The format adds the final full stop, so the reasons passed in are written without one.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(message), "The drop was refused: %s.",
                                           why.c_str());
  g_signal_connect(message, "response", G_CALLBACK(gtk_window_destroy), nullptr);
  gtk_window_present(GTK_WINDOW(message));
}

}  // namespace webshell::gtk
