#include "bridge/page_gate.hpp"

#include <cstdio>

#include "platform/fetch_rules.hpp"
#include "platform/loopback_listeners.hpp"
#include "webshell/app/local_origin.hpp"
#include "webshell/url/url.hpp"

namespace webshell::detail {
namespace {

// The page a download's address stands for: a blob: address is made by the page of the
// origin inside it; a data: address names no page.
std::string_view maker_of(std::string_view address, std::optional<Url>& inner) {
  auto url = Url::parse(address);
  if (!url || url->scheme() != "blob") return address;
  auto made_by = Url::parse(url->path());
  if (!made_by || (made_by->scheme() != "http" && made_by->scheme() != "https")) return {};
  inner = *std::move(made_by);
  return inner->href();
}

}  // namespace

std::optional<CallOrigin> PageGate::caller(std::string_view address) {
  auto page = Url::parse(address);
  if (!page) return std::nullopt;
  if (page->scheme() == LOCAL_SCHEME && page->host() == LOCAL_HOST) return CallOrigin::local();
  if (served_from_loopback(*page)) {
    // "localhost" names more than one address, and another user's program that holds one of
    // them on the page's port may be the one that answered.
    const std::uint16_t port = page->port().value_or(page->scheme() == "https" ? 443 : 80);
    if (auto why = unheld_loopback(page->host(), port)) {
      if (refused_loopback_.insert(std::string(page->origin())).second)
        std::fprintf(stderr, "the page %s is given nothing of the shell's: %s\n", page->href().c_str(),
                     why->c_str());
      return std::nullopt;
    }
  }
  return CallOrigin::remote(*std::move(page));
}

bool PageGate::granted(std::string_view window, std::string_view address) {
  std::optional<CallOrigin> who = address.empty() ? std::nullopt : caller(address);
  return who && grants_any_command(permissions_, window, *who);
}

std::optional<std::string> PageGate::refusal(const PageAsking& asking) {
  const std::string granted_nothing = "the page is granted nothing in this window";
  switch (asking.what) {
    case PageAsk::clipboard_read:
      if (!granted(asking.window, asking.top)) return granted_nothing;
      return std::nullopt;
    case PageAsk::print:
      if (!granted(asking.window, asking.top)) return granted_nothing;
      // One dialog for each thing the user did, so that no page brings it back without end.
      if (!asking.user_acted) return "the user has done nothing in the page since its last print dialog";
      return std::nullopt;
    case PageAsk::download: {
      std::optional<Url> inner;
      const std::string_view source = maker_of(asking.source, inner);
      const std::string_view starter = asking.starter.empty() ? asking.top : asking.starter;
      if (!granted(asking.window, asking.top) || !granted(asking.window, starter)) return granted_nothing;
      if (!granted(asking.window, source)) return "the download comes from a page that is granted nothing";
      return std::nullopt;
    }
    case PageAsk::engine_permission: return "the shell grants pages none of the engine's own permissions";
  }
  return "unknown request";
}

}  // namespace webshell::detail
