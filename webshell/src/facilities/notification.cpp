#include "webshell/facilities/notification.hpp"

#include <optional>
#include <set>

#include "app/page_scripts.hpp"
#include "app/runtime.hpp"
#include "platform/fetch_rules.hpp"
#include "webshell/app/commands.hpp"
#include "webshell/app/config.hpp"
#include "webshell/base/page_bounds.hpp"
#include "webshell/url/url.hpp"

namespace webshell {

namespace detail {

// The ids the notification service gave this application's notifications that are still
// shown, and the application that hears of them. Main thread only.
struct ShownNotifications {
  std::set<std::uint32_t> ids;
  std::weak_ptr<Runtime> runtime;
  bool watching = false;

  // Reports of the shell's own notifications go to the pages as "notification://<event>".
  void heard(const platform::NotificationReport& report) {
    if (!ids.contains(report.id)) return;
    auto app = runtime.lock();
    if (!app) return;
    if (report.kind == platform::NotificationReport::Kind::action) {
      (void)app->emit("notification://actionPerformed", {{"id", report.id}, {"actionId", report.action}},
                      std::nullopt);
      return;
    }
    ids.erase(report.id);
    static const char* const REASONS[] = {"undefined", "expired", "dismissed", "closed"};
    const char* reason = report.reason >= 1 && report.reason <= 3 ? REASONS[report.reason] : REASONS[0];
    (void)app->emit("notification://closed", {{"id", report.id}, {"reason", reason}}, std::nullopt);
  }
};

}  // namespace detail

namespace {

// The web's notifications are plain text, and the notification service reads the body as
// markup: a page's tags would become links and pictures the service fetches.
std::string escape_markup(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

constexpr platform::FetchLimits ICON_FETCH{MAX_ICON_FETCH_BYTES, ICON_FETCH_TIMEOUT, false};

// A page's notification: its text, and the address of its icon if it gave one, with the
// limits of its fetch.
struct PageNotification {
  platform::Notification shown;
  std::optional<std::string> icon;
  platform::FetchLimits icon_fetch = ICON_FETCH;
};

// {"title"?, "body"?, "icon"?}. The icon is an address, as on the web: resolved against the
// calling document's, and fetched by the shell when the page could load it itself (http or
// https, a port pages may use, this machine only for a page served from it). Anything else
// is no icon: handed to the service as text, it would be read as a path on this machine.
PageNotification notification_of(const Invocation& inv, const nlohmann::json& options) {
  PageNotification n{{inv.app.context().package.name, optional_string_arg(options, "title").value_or(""),
                      escape_markup(optional_string_arg(options, "body").value_or("")), std::nullopt},
                     std::nullopt};
  const std::optional<std::string> icon = optional_string_arg(options, "icon");
  const auto page = Url::parse(inv.caller.url);
  if (!icon || icon->empty() || !page) return n;
  n.icon_fetch.loopback = detail::served_from_loopback(*page);
  if (auto address = Url::parse(*icon, &*page);
      address && !detail::refuse_fetch(*address, n.icon_fetch.loopback))
    n.icon = address->href();
  return n;
}

// From the first notification on, the service's reports of the shell's own reach the pages.
void watch(const std::shared_ptr<detail::ShownNotifications>& shown, const Invocation& inv) {
  if (shown->watching) return;
  shown->runtime = detail::HandleAccess::runtime(inv.app).weak_from_this();
  shown->watching = detail::HandleAccess::runtime(inv.app).desktop().watch_notifications(
      [weak = std::weak_ptr<detail::ShownNotifications>(shown)](const platform::NotificationReport& report) {
        if (auto alive = weak.lock()) alive->heard(report);
      });
}

// Shows one notification, its icon fetched first (without it when that fails: the text is
// what matters); `done` gets the id the service gave it, which is kept while it shows. The
// desktop is asked again after the fetch, as the application may have ended meanwhile.
void show(const std::shared_ptr<detail::ShownNotifications>& shown, PageNotification n,
          std::function<void(Result<std::uint32_t>)> done) {
  auto present = [shown, done = std::move(done)](const platform::Notification& notification) {
    auto app = shown->runtime.lock();
    if (!app) return;
    app->desktop().show_notification(notification, [shown, done](Result<std::uint32_t> id) {
      if (id.ok()) shown->ids.insert(id.value());
      done(std::move(id));
    });
  };
  auto app = shown->runtime.lock();
  if (!n.icon || !app) return present(n.shown);
  app->desktop().fetch(
      *n.icon, n.icon_fetch,
      [shown, notification = std::move(n.shown), present](Result<std::vector<std::uint8_t>> body) mutable {
        auto alive = shown->runtime.lock();
        if (!alive) return;
        if (body.ok())
          if (Result<Image> icon = alive->desktop().decode_image(body.value()); icon.ok())
            notification.icon = alive->desktop().scaled_to_fit(icon.value(), MAX_ICON_SIDE);
        present(notification);
      });
}

// {"notifications": [id or {"id"}, ...]}, or every shown one when there is no list.
std::vector<std::uint32_t> ids_arg(const nlohmann::json& args, const detail::ShownNotifications& shown) {
  auto list = args.find("notifications");
  if (list == args.end() || list->is_null()) return {shown.ids.begin(), shown.ids.end()};
  const char* shape = "the argument \"notifications\" must be a list of notification ids";
  if (!list->is_array()) throw std::invalid_argument(shape);
  std::vector<std::uint32_t> ids;
  for (const auto& entry : *list) {
    const nlohmann::json& id = entry.is_object() && entry.contains("id") ? entry.at("id") : entry;
    if (!id.is_number_unsigned() || id.get<std::uint64_t>() > UINT32_MAX) throw std::invalid_argument(shape);
    ids.push_back(id.get<std::uint32_t>());
  }
  return ids;
}

}  // namespace

Notifications::Notifications() : shown_(std::make_shared<detail::ShownNotifications>()) {}

void Notifications::register_commands(CommandRegistry& commands) {
  // Resolves with the notification's id, which its events carry and remove_active takes.
  for (const char* operation : {"notify", "show"}) {
    commands.add(std::string("plugin:notification|") + operation, {"options"},
                 [shown = shown_](const Invocation& inv, Reply reply) {
                   PageNotification n = notification_of(inv, object_arg(inv.args, "options"));
                   watch(shown, inv);
                   show(shown, std::move(n), [reply](Result<std::uint32_t> id) {
                     if (id.ok())
                       reply.resolve(id.value());
                     else
                       reply.reject(id.error().message);
                   });
                 });
  }
  // {"notifications": [options, ...]}: every one is shown; the first failure is the answer.
  commands.add("plugin:notification|batch", {"notifications"},
               [shown = shown_](const Invocation& inv, Reply reply) {
                 auto list = inv.args.find("notifications");
                 if (list == inv.args.end() || !list->is_array())
                   throw std::invalid_argument("the argument \"notifications\" must be a list");
                 std::vector<PageNotification> all;
                 for (const auto& options : *list) {
                   if (!options.is_object())
                     throw std::invalid_argument("every notification must be an object");
                   all.push_back(notification_of(inv, options));
                 }
                 auto left = std::make_shared<std::size_t>(all.size());
                 if (*left == 0) return reply.resolve();
                 watch(shown, inv);
                 for (auto& n : all)
                   show(shown, std::move(n), [reply, left](Result<std::uint32_t> id) {
                     if (!id.ok()) return reply.reject(id.error().message);
                     if (--*left == 0) reply.resolve();
                   });
               });
  // {"event", "handler"}: the page's handler hears "notification://<event>"; on Linux the
  // events are "actionPerformed" (a click on a notification) and "closed".
  commands.add("plugin:notification|register_listener", {"event", "handler"},
               [](const Invocation& inv, Reply reply) {
                 reply.resolve(detail::HandleAccess::runtime(inv.app).page_listeners().listen_for(
                     inv, std::nullopt, "notification://"));
               });
  // Closes notifications this application showed; ids it did not hand out are refused, so
  // a page cannot close other programs' notifications.
  commands.add("plugin:notification|remove_active", {"notifications?"},
               [shown = shown_](const Invocation& inv, Reply reply) {
                 const std::vector<std::uint32_t> ids = ids_arg(inv.args, *shown);
                 for (std::uint32_t id : ids)
                   if (!shown->ids.contains(id))
                     throw std::invalid_argument("there is no shown notification " + std::to_string(id) +
                                                 " of this application");
                 auto left = std::make_shared<std::size_t>(ids.size());
                 if (*left == 0) return reply.resolve();
                 for (std::uint32_t id : ids)
                   detail::HandleAccess::runtime(inv.app).desktop().close_notification(
                       id, [reply, left](Status s) {
                         if (!s.ok()) return reply.reject(s.error().message);
                         if (--*left == 0) reply.resolve();
                       });
               });
  commands.add("plugin:notification|check_permissions", {},
               [](const Invocation&, Reply reply) { reply.resolve("granted"); });
  commands.add("plugin:notification|permission_state", {},
               [](const Invocation&, Reply reply) { reply.resolve("granted"); });
  // What the desktop notification service has no counterpart for.
  const std::pair<const char*, const char*> unsupported[] = {
      {"create_channel", "notification channels are"},
      {"delete_channel", "notification channels are"},
      {"list_channels", "notification channels are"},
      {"register_action_types", "notification action types are"},
      {"get_pending", "scheduled notifications are"},
      {"cancel", "scheduled notifications are"},
      {"get_active", "listing shown notifications is"},
  };
  for (const auto& [operation, what] : unsupported) {
    commands.add(std::string("plugin:notification|") + operation, {},
                 [what = std::string(what)](const Invocation&, Reply reply) {
                   reply.reject(what + " not supported on Linux");
                 });
  }
  commands.add("plugin:notification|is_permission_granted", {},
               [](const Invocation&, Reply reply) { reply.resolve(true); });
  commands.add("plugin:notification|request_permission", {},
               [](const Invocation&, Reply reply) { reply.resolve("granted"); });
}

std::vector<std::string> Notifications::page_scripts(const AppContext& context) const {
  std::vector<std::string> scripts{detail::notification_script()};
  if (context.config.app.global_script_interface) scripts.push_back(detail::notification_api_script());
  return scripts;
}

}  // namespace webshell
