/*
 * Answers the engine's requests for the local scheme from the asset table. Registration hands the
 * engine a pointer to the table; for each request, serve takes host and path from the address,
 * lets respond_local choose status, type and body, and streams the body back.
 */
#include "local_scheme.hpp"

#include <string>

#include "webshell/app/local_origin.hpp"

namespace webshell::gtk {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* assets = static_cast<const Assets*>(data);
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  // An address that does not parse gives an empty host, which respond_local still gets to answer.
  // The host text belongs to `uri`, so that is released only after the call.
  const char* host = uri != nullptr ? g_uri_get_host(uri) : nullptr;
  LocalResponse answer =
      respond_local(*assets, host != nullptr ? host : "", webkit_uri_scheme_request_get_path(request));
  if (uri != nullptr) g_uri_unref(uri);

  // The bytes point into this heap string instead of copying it; it is deleted when their last
  // reference goes, which may be after serve returns.
  auto* body = new std::string(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), +[](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, answer.media_type.c_str());
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, const Assets& assets) {
  std::string scheme(LOCAL_SCHEME);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<Assets*>(&assets),
                                         nullptr);
  // Pages of the shell's own count as a secure context, like pages served over HTTPS.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        scheme.c_str());
}

}  // namespace webshell::gtk
