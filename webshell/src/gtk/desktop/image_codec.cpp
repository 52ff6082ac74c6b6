#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "gtk/desktop/image_codec.hpp"
#include "gtk/glib_ownership.hpp"

namespace webshell::gtk {

namespace {

struct PictureSize {
  int width = 0;
  int height = 0;
  bool too_large = false;
};

// The loader says how large the picture is once it has read the header, before it makes room
// for the pixels: a picture past the bound is stopped there, as a size of nothing ends the load.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* size = static_cast<PictureSize*>(data);
  size->width = width;
  size->height = height;
  size->too_large =
      width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > MAX_DECODED_PIXELS;
  if (size->too_large) gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// The pixels of an RGBA picture, rows packed.
Image image_of(GdkPixbuf* rgba) {
  Image image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(rgba));
  const std::size_t row = std::size_t{image.width} * 4;
  image.rgba.resize(row * image.height);
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba);
  for (std::size_t y = 0; y < image.height; ++y) std::memcpy(&image.rgba[y * row], pixels + y * stride, row);
  return image;
}

}  // namespace

Result<Image> decode_image(const std::vector<std::uint8_t>& bytes) {
  ObjectRef<GdkPixbufLoader> loader = adopt(gdk_pixbuf_loader_new());
  PictureSize size;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &size);
  OwnedError error;
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out()) != FALSE;
  // The loader is closed either way: it complains when freed open.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? error.out() : nullptr) != FALSE;
  if (size.too_large) {
    return Error{platform::too_large_to_decode(static_cast<std::uint64_t>(std::max(size.width, 0)),
                                               static_cast<std::uint64_t>(std::max(size.height, 0)))};
  }
  if (!written || !closed) return Error{"the image cannot be decoded: " + error.message("unknown format")};
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (decoded == nullptr) return Error{"the image cannot be decoded: no picture in the data"};
  // Every image is RGBA to the page; pictures without alpha get an opaque one.
  ObjectRef<GdkPixbuf> rgba = adopt(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  loader.reset();  // and with it the decoded picture, before the copy is made
  if (!rgba) return Error{"the image cannot be decoded: out of memory"};
  return image_of(rgba.get());
}

Image scaled_to_fit(const Image& image, std::uint32_t side) {
  if (image.width <= side && image.height <= side) return image;
  const double scale = static_cast<double>(side) / std::max(image.width, image.height);
  const int width = std::max(1, static_cast<int>(image.width * scale));
  const int height = std::max(1, static_cast<int>(image.height * scale));
  ObjectRef<GdkPixbuf> source = adopt(gdk_pixbuf_new_from_data(
      image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width * 4), nullptr, nullptr));
  const ObjectRef<GdkPixbuf> scaled =
      adopt(gdk_pixbuf_scale_simple(source.get(), width, height, GDK_INTERP_BILINEAR));
  source.reset();
  return image_of(scaled.get());
}

}  // namespace webshell::gtk
