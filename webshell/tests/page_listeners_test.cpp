/*
 * Checks who an event reaches once pages have registered listeners for it. Each test fills a table
 * of its own through listen, keyed by web view label, document token and event name, and reads the
 * outcome back through deliveries, mostly by way of a helper that drops the token. A view holds
 * the listeners of one document at a time, so a new token under the same label replaces what was
 * there.
 */
#include "bridge/page_listeners.hpp"

#include <gtest/gtest.h>

namespace {

using webshell::detail::PageListeners;

// Results are compared as ordered lists, so the expectations fix the order of the views and of the
// handlers within each view.
std::vector<std::pair<std::string, std::vector<std::uint64_t>>> who(
    const PageListeners& l, std::string_view event, std::optional<std::string_view> target = {}) {
  std::vector<std::pair<std::string, std::vector<std::uint64_t>>> out;
  for (auto& d : l.deliveries(event, target)) out.emplace_back(d.webview, d.handlers);
  return out;
}

TEST(PageListeners, BroadcastReachesEveryListenerOfTheName) {
  PageListeners l;
  l.listen("main", "t1", "menu://settings", 1, std::nullopt);
  l.listen("main", "t1", "menu://settings", 2, std::nullopt);
  l.listen("main", "t1", "other", 3, std::nullopt);
  l.listen("side", "t2", "menu://settings", 4, std::nullopt);
  using V = decltype(who(l, ""));
  EXPECT_EQ(who(l, "menu://settings"), (V{{"main", {1, 2}}, {"side", {4}}}));
  EXPECT_EQ(who(l, "nobody"), V{});

  l.unlisten("main", "t1", "menu://settings", 1);
  l.unlisten("main", "stale", "menu://settings", 2);  // another document's token changes nothing
  EXPECT_EQ(who(l, "menu://settings"), (V{{"main", {2}}, {"side", {4}}}));
}

TEST(PageListeners, ANewDocumentDropsTheListenersOfTheOldOne) {
  PageListeners l;
  l.listen("main", "old", "e", 1, std::nullopt);
  // No forget comes between the two calls: the change of token alone drops handler 1.
  l.listen("main", "new", "e", 7, std::nullopt);
  EXPECT_EQ(l.deliveries("e", {}).at(0).token, "new");
  EXPECT_EQ(l.deliveries("e", {}).at(0).handlers, std::vector<std::uint64_t>{7});
  // A document shown anew (back from the cache, rewritten) listens again: each listener once.
  l.listen("main", "new", "e", 7, std::nullopt);
  EXPECT_EQ(l.deliveries("e", {}).at(0).handlers, std::vector<std::uint64_t>{7});
  l.forget("main");
  EXPECT_TRUE(l.deliveries("e", {}).empty());
}

TEST(PageListeners, TargetedEventsReachTheTargetViewAndItsListeners) {
  PageListeners l;
  l.listen("main", "a", "e", 1, std::nullopt);
  l.listen("side", "b", "e", 2, std::nullopt);
  // Handler 3 sits in "side" but listens for events aimed at "main". An event to "main" therefore
  // reaches it and passes over handler 2, which named no target, while one to "side" reaches both.
  l.listen("side", "b", "e", 3, std::string("main"));
  using V = decltype(who(l, ""));
  EXPECT_EQ(who(l, "e", "main"), (V{{"main", {1}}, {"side", {3}}}));
  EXPECT_EQ(who(l, "e", "side"), (V{{"side", {2, 3}}}));
}

TEST(PageListeners, ADocumentsListenersAndEventNamesAreBounded) {
  using webshell::MAX_LISTENERS_PER_DOCUMENT;
  using webshell::MAX_NAME_BYTES;
  PageListeners l;
  // Handlers 0 up to the bound less one fill the document exactly, so the next new one must throw.
  for (std::uint64_t h = 0; h < MAX_LISTENERS_PER_DOCUMENT; ++h) l.listen("main", "t", "e", h, std::nullopt);
  EXPECT_THROW(l.listen("main", "t", "e", MAX_LISTENERS_PER_DOCUMENT, std::nullopt), std::runtime_error);
  // Listening again for what it listens for already, or after letting one go, still fits.
  EXPECT_NO_THROW(l.listen("main", "t", "e", 0, std::nullopt));
  l.unlisten("main", "t", "e", 0);
  EXPECT_NO_THROW(l.listen("main", "t", "other", 0, std::nullopt));
  // The bound is the document's: another view and the next document start afresh.
  EXPECT_NO_THROW(l.listen("side", "u", "e", 1, std::nullopt));
  EXPECT_NO_THROW(l.listen("main", "next", "e", 1, std::nullopt));

  EXPECT_EQ(webshell::detail::event_arg({{"event", std::string(MAX_NAME_BYTES, 'a')}}).size(),
            MAX_NAME_BYTES);
  EXPECT_THROW(webshell::detail::event_arg({{"event", std::string(MAX_NAME_BYTES + 1, 'a')}}),
               std::invalid_argument);
}

}  // namespace
