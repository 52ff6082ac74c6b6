#include <libsoup/soup.h>

#include <memory>
#include <optional>

#include "gtk/desktop/desktop_services.hpp"
#include "gtk/glib_ownership.hpp"
#include "platform/fetch_rules.hpp"
#include "webshell/url/url.hpp"

namespace webshell::gtk {
namespace {

// Fetches at once, beyond which a new one is refused rather than queued behind a slow server.
constexpr int MAX_IN_FLIGHT = 8;
int in_flight = 0;

// One session for the process: it keeps connections to a server for the next fetch. It has
// no cookie jar, so a fetch carries none of the user's sessions.
SoupSession* session() {
  static SoupSession* shared = soup_session_new_with_options("max-conns", MAX_IN_FLIGHT, "idle-timeout", 30,
                                                             "user-agent", "", nullptr);
  return shared;
}

// One fetch, owned by the callbacks below until it ends; its timer cancels it.
struct Fetch {
  Fetch(FetchLimits l, std::function<void(Result<std::vector<std::uint8_t>>)> d)
      : limits(l), done(std::move(d)) {}
  Fetch(const Fetch&) = delete;
  Fetch& operator=(const Fetch&) = delete;

  FetchLimits limits;
  std::function<void(Result<std::vector<std::uint8_t>>)> done;
  ObjectRef<GCancellable> cancel = adopt(g_cancellable_new());
  guint timer = 0;
  bool timed_out = false;
  std::optional<std::string> refused;  // why an address or a server was not for this fetch
  ObjectRef<GInputStream> body;
  ObjectRef<SoupMessage> message;
  std::vector<std::uint8_t> received;

  // Its addresses and servers are checked as the message goes (the handlers below); the
  // message may outlive the fetch, so they go with it.
  void watch(SoupMessage* sent);

  ~Fetch() {
    if (message) g_signal_handlers_disconnect_by_data(message.get(), this);
    if (timer != 0) g_source_remove(timer);
    if (body) {
      // Cancelled first, so that closing drops the connection instead of reading the rest.
      g_cancellable_cancel(cancel.get());
      g_input_stream_close(body.get(), nullptr, nullptr);
    }
    --in_flight;
  }

  void fail(const OwnedError& error) {
    std::string why = refused     ? *refused
                      : timed_out ? "no answer within " + std::to_string(limits.timeout.count()) + " ms"
                                  : error.message();
    done(Error{std::move(why)});
  }

  void refuse(std::string why) {
    if (!refused) refused = std::move(why);
    g_cancellable_cancel(cancel.get());
  }
};

// Why the fetch may not go to `uri`, or nothing when it may.
std::optional<std::string> refused_address(const std::string& uri, const FetchLimits& limits) {
  auto address = Url::parse(uri);
  if (!address) return "not an address to fetch: " + uri;
  return detail::refuse_fetch(*address, limits.loopback);
}

// A redirect, before it connects anywhere: the new address must be one the page could load.
void on_restarted(SoupMessage* message, gpointer data) {
  auto* fetch = static_cast<Fetch*>(data);
  const OwnedString uri(g_uri_to_string(soup_message_get_uri(message)));
  if (auto why = refused_address(uri.get(), fetch->limits)) fetch->refuse(std::move(*why));
}

// Once connected, before anything is sent: a name may stand for this machine's own address.
void on_network_event(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer data) {
  auto* fetch = static_cast<Fetch*>(data);
  if (event != G_SOCKET_CLIENT_CONNECTED || fetch->limits.loopback || !G_IS_SOCKET_CONNECTION(connection))
    return;
  const ObjectRef<GSocketAddress> remote =
      adopt(g_socket_connection_get_remote_address(G_SOCKET_CONNECTION(connection), nullptr));
  if (!remote || !G_IS_INET_SOCKET_ADDRESS(remote.get())) return;
  GInetAddress* address = g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(remote.get()));
  if (g_inet_address_get_is_loopback(address) || g_inet_address_get_is_any(address))
    fetch->refuse("the server's address is this machine's own; it is fetched only for a page served from it");
}

void Fetch::watch(SoupMessage* sent) {
  message = ref_of(sent);
  g_signal_connect(sent, "restarted", G_CALLBACK(on_restarted), this);
  g_signal_connect(sent, "network-event", G_CALLBACK(on_network_event), this);
}

constexpr gsize READ_SIZE = 64 * 1024;

std::string limit_text(std::size_t bytes) {
  return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KiB" : std::to_string(bytes) + " bytes";
}

gboolean on_timeout(gpointer data) {
  auto* fetch = static_cast<Fetch*>(data);
  fetch->timer = 0;
  fetch->timed_out = true;
  g_cancellable_cancel(fetch->cancel.get());
  return G_SOURCE_REMOVE;
}

void read_more(std::unique_ptr<Fetch> fetch);

// The body is read a piece at a time and counted as it comes, so one without a length (or
// with a false one) is stopped at the bound too.
void on_piece(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Fetch> fetch = Box<Fetch>::take(data);
  OwnedError error;
  OwnedBytes piece(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, error.out()));
  if (!piece) return fetch->fail(error);
  gsize size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(piece.get(), &size));
  const bool ended = size == 0;
  const bool too_large = fetch->received.size() + size > fetch->limits.max_bytes;
  if (!too_large) fetch->received.insert(fetch->received.end(), bytes, bytes + size);
  piece.reset();
  if (too_large)
    return fetch->done(Error{"the answer is larger than " + limit_text(fetch->limits.max_bytes)});
  if (ended) {
    std::vector<std::uint8_t> body = std::move(fetch->received);
    return fetch->done(std::move(body));
  }
  read_more(std::move(fetch));
}

void read_more(std::unique_ptr<Fetch> fetch) {
  Fetch& reading = *fetch;
  g_input_stream_read_bytes_async(reading.body.get(), READ_SIZE, G_PRIORITY_DEFAULT, reading.cancel.get(),
                                  on_piece, Box<Fetch>::give(std::move(fetch)));
}

void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Fetch> fetch = Box<Fetch>::take(data);
  OwnedError error;
  fetch->body = adopt(soup_session_send_finish(SOUP_SESSION(source), result, error.out()));
  if (!fetch->body) return fetch->fail(error);
  SoupMessage* message = soup_session_get_async_result_message(SOUP_SESSION(source), result);
  const guint status = soup_message_get_status(message);
  if (status < 200 || status > 299)
    return fetch->done(Error{"the server answered " + std::to_string(status)});
  const goffset length = soup_message_headers_get_content_length(soup_message_get_response_headers(message));
  if (length > 0 && static_cast<std::uint64_t>(length) > fetch->limits.max_bytes)
    return fetch->done(Error{"the answer is larger than " + limit_text(fetch->limits.max_bytes)});
  read_more(std::move(fetch));
}

}  // namespace

void fetch(const std::string& url, FetchLimits limits,
           std::function<void(Result<std::vector<std::uint8_t>>)> done) {
  if (in_flight >= MAX_IN_FLIGHT) return done(Error{"too many fetches at once"});
  if (auto why = refused_address(url, limits)) return done(Error{std::move(*why)});
  ObjectRef<SoupMessage> message = adopt(soup_message_new("GET", url.c_str()));
  if (!message) return done(Error{"not an address to fetch: " + url});
  ++in_flight;
  auto fetch = std::make_unique<Fetch>(limits, std::move(done));
  Fetch& sending = *fetch;
  sending.timer = g_timeout_add(static_cast<guint>(limits.timeout.count()), on_timeout, &sending);
  // A connection of its own, so that the server it reaches is seen (and checked) every time.
  soup_message_add_flags(message.get(), SOUP_MESSAGE_NEW_CONNECTION);
  sending.watch(message.get());
  soup_session_send_async(session(), message.get(), G_PRIORITY_DEFAULT, sending.cancel.get(), on_sent,
                          Box<Fetch>::give(std::move(fetch)));
}

}  // namespace webshell::gtk
