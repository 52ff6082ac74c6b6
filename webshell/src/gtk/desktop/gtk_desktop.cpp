/*
 * Adapts the backend's desktop interface to the free functions that do the work: each method hands
 * its arguments to the function of the same name in this namespace. The class adds no state of its
 * own, so its calls need no order among themselves. Callbacks are taken by value and moved on to
 * the function that will answer through them.
 */
#include "gtk/desktop/desktop_services.hpp"
#include "gtk/desktop/image_codec.hpp"

namespace webshell::gtk {

// The gtk:: is needed here and below: inside the class the bare name finds the method first, which
// would call itself without end.
void GtkDesktop::open_with_default_handler(const std::string& uri, std::function<void(Status)> done) {
  gtk::open_with_default_handler(uri, std::move(done));
}

void GtkDesktop::show_notification(const Notification& notification,
                                   std::function<void(Result<std::uint32_t>)> done) {
  gtk::show_notification(notification, std::move(done));
}

void GtkDesktop::close_notification(std::uint32_t id, std::function<void(Status)> done) {
  gtk::close_notification(id, std::move(done));
}

bool GtkDesktop::watch_notifications(std::function<void(const NotificationReport&)> sink) {
  return gtk::watch_notifications(std::move(sink));
}

void GtkDesktop::show_message(const std::string& title, const std::string& message,
                              std::function<void()> done) {
  gtk::show_message(title, message, std::move(done));
}

void GtkDesktop::ask_confirmation(const std::string& title, const std::string& message,
                                  std::function<void(bool)> done) {
  gtk::ask_confirmation(title, message, std::move(done));
}

void GtkDesktop::choose_files(const OpenDialog& dialog,
                              std::function<void(std::optional<std::vector<std::string>>)> done) {
  gtk::choose_files(dialog, std::move(done));
}

platform::BaseDirectories GtkDesktop::user_directories() {
  return gtk::user_directories();
}

void GtkDesktop::fetch(const std::string& url, FetchLimits limits,
                       std::function<void(Result<std::vector<std::uint8_t>>)> done) {
  gtk::fetch(url, limits, std::move(done));
}

// The two picture calls take no callback: the work is done on the calling thread before they
// return.
Result<Image> GtkDesktop::decode_image(const std::vector<std::uint8_t>& bytes) const {
  return gtk::decode_image(bytes);
}

Image GtkDesktop::scaled_to_fit(const Image& image, std::uint32_t side) const {
  return gtk::scaled_to_fit(image, side);
}

}  // namespace webshell::gtk
