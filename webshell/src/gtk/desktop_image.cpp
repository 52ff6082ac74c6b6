/*
 * Decodes an image held in memory into tightly packed RGBA rows. The bytes go through a pixbuf
 * loader in a single write, gain an alpha channel where they have none, and are copied out without
 * row padding.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "platform/desktop.hpp"

namespace webshell::platform {

Result<Image> decode_image(const std::vector<std::uint8_t>& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  // A failed write has already set `error`, and GLib must not set it twice, so the close then gets
  // null.
  const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) != FALSE;
  // The loader is closed either way: it complains when freed open.
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr) != FALSE;
  if (!written || !closed) {
    std::string why = error != nullptr ? error->message : "unknown format";
    if (error != nullptr) g_error_free(error);
    g_object_unref(loader);
    return Error{"the image cannot be decoded: " + why};
  }
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader);
  if (decoded == nullptr) {
    g_object_unref(loader);
    return Error{"the image cannot be decoded: no picture in the data"};
  }
  // Every image is RGBA to the page; pictures without alpha get an opaque one.
  GdkPixbuf* rgba = gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
  // The loader owns `decoded`; `rgba` is a separate copy and outlives it.
  g_object_unref(loader);
  if (rgba == nullptr) return Error{"the image cannot be decoded: out of memory"};

  Image image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(rgba));
  // Width 3 gives 12 bytes, while the stride may be longer.
  const std::size_t row = std::size_t{image.width} * 4;
  image.rgba.resize(row * image.height);
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba);
  // Only `row` bytes are read per line, since the last line may lack its padding.
  for (std::size_t y = 0; y < image.height; ++y) std::memcpy(&image.rgba[y * row], pixels + y * stride, row);
  g_object_unref(rgba);
  return image;
}

}  // namespace webshell::platform
