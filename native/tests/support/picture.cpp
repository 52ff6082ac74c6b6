/*
 * Captures the display or one window as a PNG file and reads it back as pixels that can be
 * searched by colour. Both kinds of capture pass through read_png() and then as_shown(), which
 * makes them opaque, so bounds_of() can match them against a plain colour. A failed capture
 * command or an unreadable file comes back as an empty optional.
 */
#include "support/picture.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "support/command_output.hpp"
#include "support/session_lane.hpp"
#include "webshell/testing/temp_folder.hpp"

namespace orvantis::testing {
namespace {

static_assert(sizeof(Pixel) == 4, "PNG_FORMAT_RGBA rows are read straight into the pixels");

std::string kept_as(const std::string& name) {
  std::error_code error;
  std::filesystem::create_directories(VELQ_SCREENSHOT_DIR, error);
  return std::string(VELQ_SCREENSHOT_DIR) + "/" + name;
}

// A screen shows no transparency: where a capture keeps a window's alpha, the colours are
// what was shown.
std::optional<Picture> as_shown(std::optional<Picture> picture) {
  if (picture)
    for (Pixel& pixel : picture->pixels) pixel.a = 255;
  return picture;
}

// weston-screenshooter writes the output into its working folder under a name of its own.
bool wayland_screenshot(const std::string& path) {
  const std::filesystem::path dir = webshell::testing::make_temp_folder("velq-shot");
  bool taken = command_output("sh -c 'cd " + dir.string() + " && exec weston-screenshooter'").has_value();
  std::error_code error;
  if (taken) {
    // A result from the command is not enough: `taken` turns true again only when a .png was found
    // and moved to `path`, so an empty folder counts as a failure.
    taken = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
      if (entry.path().extension() != ".png") continue;
      std::filesystem::rename(entry.path(), path, error);
      taken = !error;
      break;
    }
  }
  // The outcome is settled by now, so an error in this cleanup does not change it.
  std::filesystem::remove_all(dir, error);
  return taken;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Pixel& pixel) {
  std::array<char, 8> hex{};
  std::snprintf(hex.data(), hex.size(), "%02X%02X%02X", pixel.r, pixel.g, pixel.b);
  out << hex.data();
  // Without the cast the 8-bit alpha would print as a character; 128 gives "D61F8C alpha 128".
  if (pixel.a != 255) out << " alpha " << static_cast<int>(pixel.a);
  return out;
}

std::optional<Picture> read_png(const std::string& file) {
  png_image png{};
  // libpng refuses the structure unless the version is set and the rest starts zeroed.
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, file.c_str()) == 0) return std::nullopt;
  // Set between the two read calls: the first fills in the file's own format, and this asks the
  // second to convert to four bytes a pixel.
  png.format = PNG_FORMAT_RGBA;
  Picture picture;
  picture.width = static_cast<int>(png.width);
  picture.height = static_cast<int>(png.height);
  // Widened before multiplying, since both sizes are 32-bit and their product could wrap.
  picture.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
  if (png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  return picture;
}

std::optional<Picture> screenshot(const std::string& name) {
  const std::string path = kept_as(name);
  const bool taken =
      session_lane() == Lane::wayland
          ? wayland_screenshot(path)
          : command_output("import -window root '" + path + "'", std::chrono::seconds(20)).has_value();
  // Stops here so that a picture left under the same name by an earlier run is not taken for a new
  // one.
  if (!taken) return std::nullopt;
  return as_shown(read_png(path));
}

std::optional<Picture> window_screenshot(const std::string& window, const std::string& name) {
  const std::string path = kept_as(name);
  if (!command_output("import -window " + window + " '" + path + "'", std::chrono::seconds(20)))
    return std::nullopt;
  return as_shown(read_png(path));
}

std::optional<Box> bounds_of(const Picture& picture, Pixel colour) {
  // The edges start inside out, so the first match sets all four, and `right` still at -1 means no
  // match.
  int left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Alpha is compared too, so a translucent pixel does not match an opaque `colour`.
      if (!(picture.at(x, y) == colour)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  // Both edges are inclusive: matches from x = 3 to x = 7 give a width of 5.
  return Box{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace orvantis::testing
