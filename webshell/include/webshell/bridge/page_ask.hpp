#pragma once

#include <string_view>

namespace webshell {

// What a page can have of the shell besides its commands. Each is decided in one place (the
// application's page gate), by who asks: see docs/page-bridge.md for the table.
enum class PageAsk {
  clipboard_read,     // navigator.clipboard.read() and readText()
  print,              // window.print()
  download,           // a file the page, or one of its frames, has the engine save
  engine_permission,  // anything else the engine asks about: location, camera, microphone,
                      // the engine's own notifications, storage access, ...
};

// One ask, as the platform saw it.
struct PageAsking {
  PageAsk what;
  std::string_view window;  // the window's label, which its web view bears too
  std::string_view top;     // the address of the document the window shows
  // For a download: its address, and the address of the document that started it (empty:
  // the top one).
  std::string_view source = {};
  std::string_view starter = {};
  // Whether the user clicked or pressed a key in the window since the shell last answered
  // this ask of the page (for printing: since its last print dialog closed).
  bool user_acted = false;
};

}  // namespace webshell
