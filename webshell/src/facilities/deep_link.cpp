/*
 * Tells the pages which links the application was opened with and remembers the latest ones. The
 * Ready event turns links among the launch arguments into an OpenUrls event. Handling OpenUrls
 * emits the list to the pages and then stores it, where get_current reads it back.
 */
#include "webshell/facilities/deep_link.hpp"

#include <variant>

#include "app/page_scripts.hpp"
#include "app/runtime.hpp"
#include "facilities/deep_link_urls.hpp"
#include "webshell/app/commands.hpp"

namespace webshell {

void DeepLink::on_run_event(const AppHandle& app, const RunEvent& event) {
  if (std::holds_alternative<Ready>(event)) {
    // On Linux the desktop starts the program with the link as an argument.
    detail::Runtime& runtime = detail::HandleAccess::runtime(app);
    std::vector<std::string> urls = detail::deep_link_urls(
        runtime.launch().args, app.context().config.facilities.deep_link.desktop_schemes);
    // Raised as an event instead of stored here, so a launch link takes the same path as one that
    // comes later.
    if (!urls.empty()) (void)runtime.raise(OpenUrls{std::move(urls)});
    return;
  }
  const auto* open = std::get_if<OpenUrls>(&event);
  if (open == nullptr) return;
  (void)app.emit("deep-link://new-url", open->urls);
  // Locked only after the emit, so the mutex is not held while the event is delivered.
  std::lock_guard lock(mutex_);
  current_ = open->urls;
}

std::optional<std::vector<std::string>> DeepLink::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void DeepLink::register_commands(CommandRegistry& commands) {
  commands.add("plugin:deep-link|get_current", {}, [](const Invocation& inv, Reply reply) {
    std::shared_ptr<DeepLink> self = inv.app.facility<DeepLink>();
    std::optional<std::vector<std::string>> urls = self ? self->current() : std::nullopt;
    reply.resolve(urls ? nlohmann::json(*urls) : nlohmann::json(nullptr));
  });
}

std::vector<std::string> DeepLink::page_scripts(const AppContext& context) const {
  if (!context.config.app.global_script_interface) return {};
  return {detail::deep_link_api_script()};
}

}  // namespace webshell
