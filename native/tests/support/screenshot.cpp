/*
 * Captures the whole test display as a PNG and turns it into pixels a test can search.
 * screenshot() picks the tool by session lane and decodes the file with read_png() only once the
 * tool has delivered it. bounds_of() then works on the decoded image alone. A failed capture or
 * decode comes back as an empty optional, so the calling test decides what that means.
 */
#include "support/screenshot.hpp"

#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "support/command_output.hpp"
#include "support/session_lane.hpp"

namespace orvantis::testing {
namespace {

static_assert(sizeof(Rgb) == 3, "PNG_FORMAT_RGB rows are read straight into the pixels");

std::optional<Image> read_png(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return std::nullopt;
  // Choosing the format between the two libpng calls makes it convert whatever the file holds to
  // three bytes a pixel, which is what the resized vector has room for. The row stride of 0 below
  // means rows without padding.
  png.format = PNG_FORMAT_RGB;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
  if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

// weston-screenshooter writes the output into its working folder under a name of its own.
bool wayland_screenshot(const std::string& path) {
  char dir_template[] = "/tmp/velq-shot-XXXXXX";
  if (::mkdtemp(dir_template) == nullptr) return false;
  const std::filesystem::path dir = dir_template;
  bool taken = command_output("sh -c 'cd " + dir.string() + " && exec weston-screenshooter'").has_value();
  std::error_code error;
  if (taken) {
    // The command's success is not enough: the capture counts only once a PNG has been moved to
    // `path`. The folder is fresh, so the first PNG in it is the new one.
    taken = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
      if (entry.path().extension() != ".png") continue;
      std::filesystem::rename(entry.path(), path, error);
      taken = !error;
      break;
    }
  }
  std::filesystem::remove_all(dir, error);
  return taken;
}

}  // namespace

std::optional<Image> screenshot(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  const bool taken = session_lane() == Lane::wayland
                         ? wayland_screenshot(path)
                         : command_output("import -window root " + path).has_value();
  if (!taken) return std::nullopt;
  return read_png(path);
}

std::optional<Box> bounds_of(const Image& image, Rgb colour) {
  // Starting outside the image on each side lets the first match set all four edges; `right` still
  // at -1 means nothing matched.
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!(image.at(x, y) == colour)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  // Both edges are inclusive, hence the + 1: matches from x = 3 to x = 7 give a width of 5, and a
  // single pixel gives a 1 by 1 box.
  return Box{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace orvantis::testing
