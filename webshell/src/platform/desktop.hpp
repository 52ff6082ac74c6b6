#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/path_logic.hpp"
#include "webshell/image.hpp"
#include "webshell/result.hpp"

// Desktop services the facilities use. Declared here without toolkit types; the platform
// backend implements them (src/gtk/desktop_*.cpp). Each answers on the main thread.
namespace webshell::platform {

// Opens `uri` with the desktop's default handler for its scheme.
void open_with_default_handler(const std::string& uri, std::function<void(Status)> done);

// Shows a notification through the desktop's notification service.
struct Notification {
  std::string app_name;
  std::string title;
  std::string body;           // in the service's markup
  std::optional<Image> icon;  // handed over as pixels, never as a path the service would read
};
// `done` gets the id the service gave the notification.
void show_notification(const Notification& notification, std::function<void(Result<std::uint32_t>)> done);
// Asks the service to close the notification it gave this id.
void close_notification(std::uint32_t id, std::function<void(Status)> done);

// What the notification service reports of the notifications it shows, whoever showed them.
struct NotificationReport {
  enum class Kind { action, closed };
  Kind kind = Kind::action;
  std::uint32_t id = 0;
  std::string action;        // action reports: its key; "default" is a click on the notification
  std::uint32_t reason = 0;  // closed reports: 1 expired, 2 dismissed, 3 closed by a call, 4 other
};
// From now on every report goes to `sink`, on the main thread, in place of the sink before.
// False when there is no session bus to hear them on.
bool watch_notifications(std::function<void(const NotificationReport&)> sink);

// A modal message box over the application's active window; `done` runs when it closes.
void show_message(const std::string& title, const std::string& message, std::function<void()> done);

// A modal question with OK and Cancel; `done` gets true for OK.
void ask_confirmation(const std::string& title, const std::string& message, std::function<void(bool)> done);

// The user's folders, from the XDG variables and the user's folder settings.
detail::path::BaseDirectories user_directories();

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
// The toolkit's file chooser (the desktop portal's when there is one); `done` gets the
// chosen paths, or nothing when the user cancelled.
void choose_files(const OpenDialog& dialog,
                  std::function<void(std::optional<std::vector<std::string>>)> done);

// The most pixels a decoded picture may hold (4096 x 4096, 64 MiB as RGBA): a file of a few
// bytes can claim a picture of gigabytes.
inline constexpr std::uint64_t MAX_DECODED_PIXELS = 4096ull * 4096ull;

// GETs `url` (http or https) without the user's cookies; `done` runs on the main thread with
// the body of a 2xx answer, or why there is none: a body past `max_bytes` is stopped as it
// arrives, and a fetch that has not ended within `timeout` is cancelled. A few run at once;
// past that a fetch is refused at once.
struct FetchLimits {
  std::size_t max_bytes;
  std::chrono::milliseconds timeout;
};
void fetch(const std::string& url, FetchLimits limits,
           std::function<void(Result<std::vector<std::uint8_t>>)> done);

// Decodes a PNG or JPEG file's bytes (or any format the toolkit's image loaders know). A
// picture of more than MAX_DECODED_PIXELS is refused from its header, before it is decoded.
Result<Image> decode_image(const std::vector<std::uint8_t>& bytes);

// `image`, made smaller when needed to be at most `side` pixels wide and high, in proportion.
Image scaled_to_fit(const Image& image, std::uint32_t side);

}  // namespace webshell::platform
