#include "gtk/window/download_guard.hpp"

#include <gio/gio.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "gtk/desktop/desktop_services.hpp"
#include "platform/download_policy.hpp"
#include "platform/download_staging.hpp"

namespace webshell::gtk {
namespace {

// Where a download is written until it is finished, kept on its WebKitDownload.
constexpr const char* STAGED = "webshell-staged";
struct Staged {
  WebKitDownload* download;
  std::string folder;                       // the user's download folder
  detail::download::StagingFolder staging;  // the shell's own folder in it, where the engine writes
  std::string name;                         // the file's name, safe
};

// The downloads being written now, each into its staging folder.
std::set<WebKitDownload*>& downloads_staged() {
  static std::set<WebKitDownload*> staged;
  return staged;
}

// The download is done with its staging folder: the lock on it goes, and so does the download
// from those written now.
void forget(gpointer staged) {
  downloads_staged().erase(static_cast<Staged*>(staged)->download);
  delete static_cast<Staged*>(staged);
}

// Drops what was written of a download; "finished" may follow, with nothing left to move.
void discard(WebKitDownload* download) {
  if (auto* staged = static_cast<Staged*>(g_object_get_data(G_OBJECT(download), STAGED))) {
    detail::download::remove_staging_folder(staged->staging.path);
    g_object_set_data(G_OBJECT(download), STAGED, nullptr);
  }
}

std::string_view text(const char* uri) {
  return uri != nullptr ? uri : "";
}

// The user's download folder: the desktop's setting, else ~/Downloads.
std::string download_folder_path() {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return special != nullptr ? special : std::string(g_get_home_dir()) + "/Downloads";
}

// The user's download folder, made if it is missing; nothing when it cannot be.
std::optional<std::string> download_folder() {
  std::string folder = download_folder_path();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return std::nullopt;
  return folder;
}

// Notifications this process showed for downloads, by id, with the folder a click opens.
std::map<std::uint32_t, std::string>& shown_folders() {
  static std::map<std::uint32_t, std::string> folders;
  return folders;
}

void on_action(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  std::uint32_t id = 0;
  const gchar* action = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &action);
  auto found = shown_folders().find(id);
  if (found == shown_folders().end()) return;
  const OwnedString uri(g_filename_to_uri(found->second.c_str(), nullptr, nullptr));
  shown_folders().erase(found);
  if (!uri) return;
  open_with_default_handler(uri.get(), [](Status s) {
    if (!s.ok()) g_warning("the download folder could not be opened: %s", s.error().message.c_str());
  });
}

// Clicks on the notifications of every download go through one subscription for the
// process; the notification facility's own listener ignores ids it did not show.
void listen_for_clicks() {
  static bool listening = false;
  if (listening) return;
  const ObjectRef<GDBusConnection> bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return;
  listening = true;
  // Only the notification service's clicks: any program on the bus can send a signal so named.
  g_dbus_connection_signal_subscribe(
      bus.get(), "org.freedesktop.Notifications", "org.freedesktop.Notifications", "ActionInvoked",
      "/org/freedesktop/Notifications", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_action, nullptr, nullptr);
}

void announce(const std::string& app_name, const std::string& path) {
  const OwnedString dir(g_path_get_dirname(path.c_str()));
  const OwnedString base(g_path_get_basename(path.c_str()));
  listen_for_clicks();
  // The body is the service's markup; a file name is plain text.
  const OwnedString body(g_markup_escape_text(base.get(), -1));
  show_notification({app_name, "Download finished", body.get(), std::nullopt},
                    [folder = std::string(dir.get())](Result<std::uint32_t> id) {
                      if (id.ok()) shown_folders()[id.value()] = folder;
                    });
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  auto folder = download_folder();
  Result<detail::download::StagingFolder> staging =
      folder ? detail::download::make_staging_folder(*folder)
             : Result<detail::download::StagingFolder>(Error{"no download folder"});
  if (!staging.ok()) {
    g_warning("download refused: %s", staging.error().message.c_str());
    webkit_download_cancel(download);
    return TRUE;
  }
  auto* staged = new Staged{download, *folder, std::move(staging).value(),
                            detail::download::safe_file_name(suggested ? suggested : "")};
  webkit_download_set_destination(download, (staged->staging.path + "/" + staged->name).c_str());
  downloads_staged().insert(download);
  g_object_set_data_full(G_OBJECT(download), STAGED, staged, forget);
  return TRUE;
}

void on_failed(WebKitDownload* download, GError*, gpointer) {
  // What was written of it is of no use.
  discard(download);
}

// The finished file moves out of the staging folder under a name that replaces nothing, and
// is announced by the name it got.
void on_finished(WebKitDownload* download, gpointer app_name) {
  auto* staged = static_cast<Staged*>(g_object_get_data(G_OBJECT(download), STAGED));
  if (staged == nullptr) return;
  Result<std::string> moved = detail::download::move_into_place(staged->staging.path + "/" + staged->name,
                                                                staged->folder, staged->name);
  detail::download::remove_staging_folder(staged->staging.path);
  if (moved.ok())
    announce(Box<std::string>::borrow(app_name), moved.value());
  else
    g_warning("the download could not be saved: %s", moved.error().message.c_str());
  g_object_set_data(G_OBJECT(download), STAGED, nullptr);
}

}  // namespace

void end_downloads_in_progress() {
  std::vector<ObjectRef<WebKitDownload>> downloads;
  for (WebKitDownload* download : downloads_staged()) downloads.push_back(ref_of(download));
  for (const auto& download : downloads) {
    webkit_download_cancel(download.get());
    discard(download.get());
  }
}

void remove_download_leftovers() {
  Status removed = detail::download::remove_leftover_staging_folders(download_folder_path());
  if (!removed.ok()) g_warning("what an earlier download left stays: %s", removed.error().message.c_str());
}

DownloadGuard::DownloadGuard(WebKitWebView* view, std::string window_label, BackendHost& host)
    : view_(ref_of(view)),
      session_(ref_of(webkit_web_view_get_network_session(view))),
      window_label_(std::move(window_label)),
      host_(host) {
  handler_ = g_signal_connect(session_.get(), "download-started", G_CALLBACK(on_started), this);
  policy_handler_ = g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
}

DownloadGuard::~DownloadGuard() {
  // The view may have let go of its session by now; the reference taken above keeps it.
  g_signal_handler_disconnect(session_.get(), handler_);
  g_signal_handler_disconnect(view_.get(), policy_handler_);
}

gboolean DownloadGuard::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
  // What the engine would save rather than show: an attachment, or what it cannot show.
  SoupMessageHeaders* answer =
      webkit_uri_response_get_http_headers(webkit_response_policy_decision_get_response(response));
  const char* disposition = answer ? soup_message_headers_get_one(answer, "Content-Disposition") : nullptr;
  const bool attachment = disposition != nullptr && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
  if (!attachment && webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;

  auto* self = static_cast<DownloadGuard*>(data);
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
  SoupMessageHeaders* sent = webkit_uri_request_get_http_headers(request);
  const char* frame = sent ? soup_message_headers_get_one(sent, "Referer") : nullptr;
  if (frame != nullptr && frame[0] != '\0' &&
      !self->host_.page_refusal({.what = PageAsk::download,
                                 .window = self->window_label_,
                                 .top = text(webkit_web_view_get_uri(view)),
                                 .source = text(webkit_uri_request_get_uri(request)),
                                 .starter = frame}))
    return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void DownloadGuard::on_started(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<DownloadGuard*>(data);
  WebKitWebView* from = webkit_download_get_web_view(download);
  if (from != nullptr && from != self->view_.get()) return;  // another window's guard decides
  if (from == nullptr ||
      self->host_.page_refusal(
          {.what = PageAsk::download,
           .window = self->window_label_,
           .top = text(webkit_web_view_get_uri(from)),
           .source = text(webkit_uri_request_get_uri(webkit_download_get_request(download)))})) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect_data(download, "finished", G_CALLBACK(on_finished),
                        Box<std::string>::make(self->host_.context().package.name),
                        Box<std::string>::free_closure, G_CONNECT_DEFAULT);
}

}  // namespace webshell::gtk
