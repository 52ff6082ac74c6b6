/*
 * Puts a fixed header block before an HTML body.
 */
#include "signin/http_response.hpp"

namespace orvantis::signin {

std::string http_response(std::string_view html_body) {
  std::string response =
      "HTTP/1.1 200 OK\r\n"
      "Content-Type: text/html; charset=utf-8\r\n"
      "Cache-Control: no-store\r\n"
      "Connection: close\r\n"
      "Content-Length: ";
  // Content-Length counts bytes, as size() does: "å" in UTF-8 adds two.
  response.append(std::to_string(html_body.size())).append("\r\n\r\n").append(html_body);
  return response;
}

}  // namespace orvantis::signin
