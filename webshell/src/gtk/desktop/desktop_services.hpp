#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "webshell/backend/desktop.hpp"

// The desktop's services as GTK, GIO and libsoup give them (desktop_*.cpp), and the backend's
// face for them. Main thread only, as the toolkit is.
namespace webshell::gtk {

using platform::FetchLimits;
using platform::Notification;
using platform::NotificationReport;
using platform::OpenDialog;

void open_with_default_handler(const std::string& uri, std::function<void(Status)> done);
// Through the session bus's notification service.
void show_notification(const Notification& notification, std::function<void(Result<std::uint32_t>)> done);
void close_notification(std::uint32_t id, std::function<void(Status)> done);
bool watch_notifications(std::function<void(const NotificationReport&)> sink);
void show_message(const std::string& title, const std::string& message, std::function<void()> done);
void ask_confirmation(const std::string& title, const std::string& message, std::function<void(bool)> done);
// The toolkit's file chooser: the desktop portal's when there is one.
void choose_files(const OpenDialog& dialog,
                  std::function<void(std::optional<std::vector<std::string>>)> done);
platform::BaseDirectories user_directories();
// At most a few fetches at once, read piece by piece so that a body without a length stops
// at the bound.
void fetch(const std::string& url, FetchLimits limits,
           std::function<void(Result<std::vector<std::uint8_t>>)> done);

class GtkDesktop final : public platform::Desktop {
 public:
  void open_with_default_handler(const std::string& uri, std::function<void(Status)> done) override;
  void show_notification(const Notification& notification,
                         std::function<void(Result<std::uint32_t>)> done) override;
  void close_notification(std::uint32_t id, std::function<void(Status)> done) override;
  bool watch_notifications(std::function<void(const NotificationReport&)> sink) override;
  void show_message(const std::string& title, const std::string& message,
                    std::function<void()> done) override;
  void ask_confirmation(const std::string& title, const std::string& message,
                        std::function<void(bool)> done) override;
  void choose_files(const OpenDialog& dialog,
                    std::function<void(std::optional<std::vector<std::string>>)> done) override;
  platform::BaseDirectories user_directories() override;
  void fetch(const std::string& url, FetchLimits limits,
             std::function<void(Result<std::vector<std::uint8_t>>)> done) override;
  Result<Image> decode_image(const std::vector<std::uint8_t>& bytes) const override;
  Image scaled_to_fit(const Image& image, std::uint32_t side) const override;
};

}  // namespace webshell::gtk
