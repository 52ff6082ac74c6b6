/*
 * Keeps the event listeners of one document per web view and works out who receives an event. Each
 * listener is keyed by event name and handler number; the document token decides whether a call
 * still concerns the listeners held. Registering under a new token discards the old ones, while
 * removing under a stale token does nothing.
 */
#include "page_listeners.hpp"

#include <algorithm>
#include <stdexcept>

namespace webshell::detail {
namespace {

std::uint64_t handler_arg(const nlohmann::json& args) {
  auto it = args.find("handler");
  if (it == args.end() || !it->is_number_unsigned())
    throw std::invalid_argument("the argument \"handler\" must be a whole number");
  return it->get<std::uint64_t>();
}

}  // namespace

std::string event_arg(const nlohmann::json& args) {
  std::string event = string_arg(args, "event", MAX_NAME_BYTES);
  if (event.empty()) throw std::invalid_argument("the argument \"event\" must not be empty");
  return event;
}

std::uint64_t PageListeners::listen_for(const Invocation& inv, std::optional<std::string> target,
                                        std::string_view prefix) {
  const std::uint64_t handler = handler_arg(inv.args);
  // event_arg checks only the page's part of the name, before the prefix is added. With prefix
  // "tray:" and event "click" the key holds "tray:click", and unlisten_for, which adds no prefix,
  // needs that full name.
  listen(inv.caller.webview, inv.caller.token, std::string(prefix) + event_arg(inv.args), handler,
         std::move(target));
  return handler;
}

void PageListeners::unlisten_for(const Invocation& inv) {
  unlisten(inv.caller.webview, inv.caller.token, event_arg(inv.args), handler_arg(inv.args));
}

void PageListeners::listen(std::string_view webview, std::string_view token, std::string event,
                           std::uint64_t handler, std::optional<std::string> target) {
  if (target) check_length(*target, "target", MAX_NAME_BYTES);
  auto it = views_.find(webview);
  if (it == views_.end()) it = views_.emplace(std::string(webview), Document{}).first;
  Document& doc = it->second;
  if (doc.token != token) doc = Document{std::string(token), {}};
  // A document shown anew listens again for what it listened for; once is enough.
  auto key = std::make_pair(std::move(event), handler);
  // Looked up before the limit is tested, so a repeated registration can still change its target
  // when the document is full.
  if (auto same = doc.listeners.find(key); same != doc.listeners.end()) {
    same->second = std::move(target);
    return;
  }
  if (doc.listeners.size() >= MAX_LISTENERS_PER_DOCUMENT)
    throw std::runtime_error("the page listens for too many events: at most " +
                             std::to_string(MAX_LISTENERS_PER_DOCUMENT) + " listeners; unlisten some first");
  doc.listeners.emplace(std::move(key), std::move(target));
}

void PageListeners::unlisten(std::string_view webview, std::string_view token, std::string_view event,
                             std::uint64_t handler) {
  auto it = views_.find(webview);
  if (it == views_.end() || it->second.token != token) return;
  it->second.listeners.erase(std::make_pair(std::string(event), handler));
}

void PageListeners::forget(std::string_view webview) {
  if (auto it = views_.find(webview); it != views_.end()) views_.erase(it);
}

std::vector<PageListeners::Delivery> PageListeners::deliveries(std::string_view event,
                                                               std::optional<std::string_view> target) const {
  std::vector<Delivery> out;
  for (const auto& [webview, doc] : views_) {
    Delivery d{webview, doc.token, {}};
    // Handler 0 is the lowest, so the search lands on the event's first key: among (a,7), (b,2),
    // (b,5) event b yields handlers 2 and 5.
    for (auto l = doc.listeners.lower_bound({std::string(event), 0});
         l != doc.listeners.end() && l->first.first == event; ++l) {
      // With target "main", a listener in another view is skipped unless it listens for "main";
      // one registered without a target compares as different and is skipped too.
      if (target && webview != *target && l->second != *target) continue;
      d.handlers.push_back(l->first.second);
    }
    if (!d.handlers.empty()) out.push_back(std::move(d));
  }
  return out;
}

}  // namespace webshell::detail
