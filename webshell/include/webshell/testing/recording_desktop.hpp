#pragma once

// The desktop's services as the headless backend gives them: every request is kept, with its
// answer, for the test to look at and to answer when it likes (an unanswered request simply
// never answers, as a dialog the user leaves open). Pictures are decoded for real, PNG files
// only and without the toolkit (the GTK backend's own decoder has its own tests).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "webshell/backend/desktop.hpp"

namespace webshell::testing {

class RecordingDesktop final : public platform::Desktop {
 public:
  template <class Request, class Answer>
  struct Asked {
    Request request;
    Answer answer;
  };
  struct Message {
    std::string title;
    std::string message;
  };

  void open_with_default_handler(const std::string& uri, std::function<void(Status)> done) override {
    opened.push_back({uri, std::move(done)});
  }
  void show_notification(const platform::Notification& notification,
                         std::function<void(Result<std::uint32_t>)> done) override {
    notifications.push_back({notification, std::move(done)});
  }
  void close_notification(std::uint32_t id, std::function<void(Status)> done) override {
    closed.push_back({id, std::move(done)});
  }
  bool watch_notifications(std::function<void(const platform::NotificationReport&)> sink) override {
    if (!has_notification_service) return false;
    report = std::move(sink);
    return true;
  }
  void show_message(const std::string& title, const std::string& message,
                    std::function<void()> done) override {
    messages.push_back({{title, message}, std::move(done)});
  }
  void ask_confirmation(const std::string& title, const std::string& message,
                        std::function<void(bool)> done) override {
    questions.push_back({{title, message}, std::move(done)});
  }
  void choose_files(const platform::OpenDialog& dialog,
                    std::function<void(std::optional<std::vector<std::string>>)> done) override {
    file_choices.push_back({dialog, std::move(done)});
  }
  platform::BaseDirectories user_directories() override { return directories; }
  void fetch(const std::string& url, platform::FetchLimits limits,
             std::function<void(Result<std::vector<std::uint8_t>>)> done) override {
    fetches.push_back({{url, limits}, std::move(done)});
  }
  Result<Image> decode_image(const std::vector<std::uint8_t>& bytes) const override;
  Image scaled_to_fit(const Image& image, std::uint32_t side) const override;

  // Requests, in order, with what answers them.
  std::vector<Asked<std::string, std::function<void(Status)>>> opened;
  std::vector<Asked<platform::Notification, std::function<void(Result<std::uint32_t>)>>> notifications;
  std::vector<Asked<std::uint32_t, std::function<void(Status)>>> closed;
  std::vector<Asked<Message, std::function<void()>>> messages;
  std::vector<Asked<Message, std::function<void(bool)>>> questions;
  std::vector<Asked<platform::OpenDialog, std::function<void(std::optional<std::vector<std::string>>)>>>
      file_choices;
  std::vector<Asked<std::pair<std::string, platform::FetchLimits>,
                    std::function<void(Result<std::vector<std::uint8_t>>)>>>
      fetches;

  // Where the notification service's reports go (set by watch_notifications), and whether
  // there is such a service to watch.
  std::function<void(const platform::NotificationReport&)> report;
  bool has_notification_service = true;
  // What user_directories() answers.
  platform::BaseDirectories directories;
};

}  // namespace webshell::testing
