/*
 * Answers the web engine's requests for the local scheme from the application's assets.
 * Registration gives the engine a callback and a borrowed AppContext; for each request the
 * callback has respond_local work out the answer, then wraps it in a WebKit response whose stream
 * reads the body in place.
 */
#include "gtk/application/local_scheme.hpp"

#include <memory>
#include <string>

#include "gtk/glib_ownership.hpp"
#include "webshell/app/local_origin.hpp"

namespace webshell::gtk {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* context = static_cast<const AppContext*>(data);
  const OwnedUri uri(g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr));
  // A URI that does not parse and one without a host both reach respond_local as an empty host.
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  LocalResponse answer = respond_local(context->assets, context->config, host != nullptr ? host : "",
                                       webkit_uri_scheme_request_get_path(request));

  // The bytes lend the body's own buffer, and free the body when the engine is done with them.
  auto body = std::make_unique<std::string>(std::move(answer.body));
  // Refers to the string on the heap, so data() and size() stay valid whichever argument below is
  // evaluated first, even once `body` has been given away.
  const std::string& text = *body;
  const OwnedBytes bytes(g_bytes_new_with_free_func(text.data(), text.size(), Box<std::string>::free_notify,
                                                    Box<std::string>::give(std::move(body))));
  const ObjectRef<GInputStream> stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  const ObjectRef<WebKitURISchemeResponse> response =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_content_type(response.get(), answer.media_type.c_str());
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  if (!answer.headers.empty()) {
    // The response takes the headers over.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Appending keeps both values if a name comes twice.
    for (const auto& [name, value] : answer.headers)
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, const AppContext& app) {
  std::string scheme(LOCAL_SCHEME);
  // The cast only fits the gpointer parameter: serve reads the context as const, and with no
  // destroy function the engine never frees it.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<AppContext*>(&app),
                                         nullptr);
  // Pages of the shell's own count as a secure context, like pages served over HTTPS.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        scheme.c_str());
}

}  // namespace webshell::gtk
