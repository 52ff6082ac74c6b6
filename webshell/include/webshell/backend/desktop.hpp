#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "webshell/app/image.hpp"
#include "webshell/base/page_bounds.hpp"
#include "webshell/base/result.hpp"

// What the shell asks of the desktop it runs on: opening addresses, notifications, dialogs,
// the user's folders, fetching and decoding pictures. Declared without toolkit types; each
// backend provides them (the GTK backend the desktop's own, the headless one records them).
namespace webshell::platform {

// The user's folders, as the desktop names them. Absent when the desktop has none.
struct BaseDirectories {
  std::string home, config, data, cache, temp;
  std::optional<std::string> runtime, executable;
  std::optional<std::string> audio, desktop, document, download, picture, public_share, template_dir, video;
};

// A notification as the desktop's notification service shows it.
struct Notification {
  std::string app_name;
  std::string title;
  std::string body;           // in the service's markup
  std::optional<Image> icon;  // handed over as pixels, never as a path the service would read
};

// What the notification service reports of the notifications it shows, whoever showed them.
struct NotificationReport {
  enum class Kind { action, closed };
  Kind kind = Kind::action;
  std::uint32_t id = 0;
  std::string action;        // action reports: its key; "default" is a click on the notification
  std::uint32_t reason = 0;  // closed reports: 1 expired, 2 dismissed, 3 closed by a call, 4 other
};

// What the page asks a file-open dialog for.
struct OpenDialog {
  std::string title;
  bool multiple = false;
  bool directory = false;  // choose folders instead of files
  std::optional<std::string> default_path;
  struct Filter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot
  };
  std::vector<Filter> filters;
};

// What one fetch may take: a body past `max_bytes` is stopped as it arrives, and a fetch that
// has not ended within `timeout` is cancelled. This machine's own addresses are reached only
// when `loopback` is set (the fetch is for a page served from one).
struct FetchLimits {
  std::size_t max_bytes;
  std::chrono::milliseconds timeout;
  bool loopback = false;
};

// Why a picture past MAX_DECODED_PIXELS is refused, in the same words from every backend.
inline std::string too_large_to_decode(std::uint64_t width, std::uint64_t height) {
  return "the image is too large to decode: " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels (at most " + std::to_string(MAX_DECODED_PIXELS) + ")";
}

// Called on the main thread, and answering there, except where a member says otherwise. The
// backend that provides the services outlives every caller.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Opens `uri` with the desktop's default handler for its scheme.
  virtual void open_with_default_handler(const std::string& uri, std::function<void(Status)> done) = 0;

  // `done` gets the id the service gave the notification.
  virtual void show_notification(const Notification& notification,
                                 std::function<void(Result<std::uint32_t>)> done) = 0;
  // Asks the service to close the notification it gave this id.
  virtual void close_notification(std::uint32_t id, std::function<void(Status)> done) = 0;
  // From now on every report goes to `sink`, in place of the sink before. False when there
  // is nobody to hear them from (no session bus).
  virtual bool watch_notifications(std::function<void(const NotificationReport&)> sink) = 0;

  // A modal message box over the application's active window; `done` runs when it closes.
  virtual void show_message(const std::string& title, const std::string& message,
                            std::function<void()> done) = 0;
  // A modal question with OK and Cancel; `done` gets true for OK.
  virtual void ask_confirmation(const std::string& title, const std::string& message,
                                std::function<void(bool)> done) = 0;
  // A file chooser; `done` gets the chosen paths, or nothing when the user cancelled.
  virtual void choose_files(const OpenDialog& dialog,
                            std::function<void(std::optional<std::vector<std::string>>)> done) = 0;

  // The user's folders, from the XDG variables and the user's folder settings.
  virtual BaseDirectories user_directories() = 0;

  // GETs `url` (http or https) without the user's cookies; `done` gets the body of a 2xx
  // answer, or why there is none. Each address it goes to, redirects included, and each
  // server it connects to must pass the page's rules (detail::refuse_fetch; no loopback
  // server unless `limits.loopback`), or the fetch ends before anything is sent there. A few
  // run at once; past that a fetch is refused at once.
  virtual void fetch(const std::string& url, FetchLimits limits,
                     std::function<void(Result<std::vector<std::uint8_t>>)> done) = 0;

  // From any thread: decodes a PNG or JPEG file's bytes (or any format the platform's image
  // loaders know). A picture of more than MAX_DECODED_PIXELS is refused from its header,
  // before it is decoded.
  virtual Result<Image> decode_image(const std::vector<std::uint8_t>& bytes) const = 0;
  // From any thread: `image`, made smaller when needed to be at most `side` pixels wide and
  // high, in proportion.
  virtual Image scaled_to_fit(const Image& image, std::uint32_t side) const = 0;
};

}  // namespace webshell::platform
