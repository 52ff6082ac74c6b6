#pragma once

// How long the texts may be that a page makes the shell keep. How many of them it keeps is
// bounded where they are kept (listeners per document, objects open, tray icons); these keep
// each one small, so that the two together bound the memory a page can take. A call with a
// longer text is refused before anything keeps it.
#include <cstddef>

namespace webshell::detail {

// Names the page gives for its own use: event names, listener targets (web view labels), the
// ids of menu items and tray icons. They are short words ("menu://settings", "tray-main").
inline constexpr std::size_t MAX_NAME_BYTES = 256;
// Texts the desktop shows: menu item texts, tray titles and tooltips. A menu item shows a
// line and a tooltip a few; this leaves room for a paragraph in any script.
inline constexpr std::size_t MAX_LABEL_BYTES = 4096;

}  // namespace webshell::detail
