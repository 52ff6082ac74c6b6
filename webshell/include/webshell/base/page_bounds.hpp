#pragma once

// Every bound a page meets, each with why it is where it is. A page that passes one gets a
// refusal that says so, never a shell short of memory, stack or descriptors: each bound sits
// far above what real pages use and far below what would strain the shell. The code that
// enforces a bound names it from here, and the documents point here instead of repeating it.
//
// The program's sign-in listener, which the browser reaches rather than the page, keeps its
// own bounds beside it (native/src/signin/listener_bounds.hpp).
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace webshell {

// A call and its answer.

// Page calls are small; anything larger is refused before it is read.
inline constexpr std::size_t MAX_BRIDGE_MESSAGE_BYTES = 16u * 1024u * 1024u;
// How deeply JSON from outside (a call's arguments and event payloads, a later copy's
// hand-over) may nest. The parser keeps its own stack, but copying, comparing and writing a
// parsed value recurse once per level, so a value nested a million levels deep would overflow
// the stack long after it was taken in. Real calls nest a handful of levels.
inline constexpr std::size_t MAX_JSON_DEPTH = 256;
// The largest answer a page gets: far above what any command answers in use (an image's
// pixels of 2048 × 2048 fit), far below what would hold up the page or the shell.
inline constexpr std::size_t MAX_REPLY_BYTES = 32u * 1024u * 1024u;

// What one page keeps in the shell.

// A page listens for some tens of events; this leaves it two orders of magnitude more while
// a page that listens without end meets a clear refusal instead of taking the shell's memory.
inline constexpr std::size_t MAX_LISTENERS_PER_DOCUMENT = 10'000;
// Objects the pages may hold open at once. A page's menus come to some hundreds of entries
// and its images and tray icons to tens; this leaves a page two orders of magnitude more than
// it uses, while a page that makes objects without end is refused long before the process
// runs short of memory or of anything the objects hold.
inline constexpr std::size_t MAX_RESOURCES = 10'000;
// What one document's pictures and menu entries may take, pictures at their decoded size:
// tens of large pictures, while forty from_bytes calls can no longer take gigabytes.
inline constexpr std::size_t MAX_DOCUMENT_BYTES = 256u * 1024u * 1024u;
// Tray icons open at once, in all pages together. Each is an item of its own on the session
// bus with a connection of its own: the status area protocol takes an item away when its bus
// name goes, and that is the only way it offers to take one item away while the
// application's others stay. So each icon costs a file descriptor; 32 is more than any status
// area shows for one application, and a small, fixed share of the descriptors.
inline constexpr std::size_t MAX_PAGE_TRAYS = 32;
// How far one menu reaches, so that every walk over a menu (drawing it, finding an item)
// stays short: submenus inside one another, the top one counted, and entries below one top
// menu, at every level.
inline constexpr std::size_t MAX_MENU_DEPTH = 16;
inline constexpr std::size_t MAX_MENU_ENTRIES = 1000;

// How long the texts may be that a page makes the shell keep. The bounds above keep how many
// there are; these keep each one small, so that the two together bound a page's memory.

// Names the page gives for its own use: event names, listener targets (web view labels), the
// ids of menu items and tray icons. They are short words ("menu://settings", "tray-main").
inline constexpr std::size_t MAX_NAME_BYTES = 256;
// Texts the desktop shows: menu item texts, tray titles and tooltips. A menu item shows a
// line and a tooltip a few; this leaves room for a paragraph in any script.
inline constexpr std::size_t MAX_LABEL_BYTES = 4096;

// Pictures and files.

// The most pixels a decoded picture may hold (4096 × 4096, 64 MiB as RGBA): a file of a few
// bytes can claim a picture of gigabytes, so a larger one is refused from its header.
inline constexpr std::uint64_t MAX_DECODED_PIXELS = 4096ull * 4096ull;
// The largest image file a page may name: far above any icon, far below what would strain
// memory.
inline constexpr std::size_t MAX_IMAGE_FILE_BYTES = 16 * 1024 * 1024;
// Image commands (read, decode, write out) waiting for the one thread that runs them: a page
// awaits its pictures a few at a time, and each waiting job may hold a file's or a page's bytes.
inline constexpr std::size_t MAX_WAITING_IMAGE_JOBS = 8;
// The icon of a page's notification, fetched by the shell: icons are small pictures, and the
// notification waits for its icon. Handed to the desktop's service at most this wide and high.
inline constexpr std::size_t MAX_ICON_FETCH_BYTES = 1024 * 1024;
inline constexpr std::chrono::seconds ICON_FETCH_TIMEOUT{5};
inline constexpr std::uint32_t MAX_ICON_SIDE = 256;

// What the user hands a page from other programs.

// Files dropped at once, and their bytes together: the dropped files reach the page whole, as
// File objects read into it, so a drop of a folder's worth of files or of a disk image is
// refused whole with a message rather than held in the shell and the page at once.
inline constexpr std::size_t MAX_DROPPED_FILES = 100;
inline constexpr std::size_t MAX_DROPPED_BYTES = 64u * 1024u * 1024u;
// Another program's clipboard text that the shell reads to offer again as plain text: far
// above what anyone pastes, and a clipboard past it is left as the program offered it.
inline constexpr std::size_t MAX_CLIPBOARD_TEXT_BYTES = 16u * 1024u * 1024u;

}  // namespace webshell
