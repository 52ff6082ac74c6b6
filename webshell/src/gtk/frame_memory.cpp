#include "gtk/frame_memory.hpp"

#include <cairo-xlib.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <malloc.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "gtk/glib_ownership.hpp"

// With the cairo renderer each frame is painted into window-sized images (4 MB for the usual
// window) that are freed right after, and on X11 the result goes to the X server through a
// shared-memory segment that cairo makes for the frame and removes after it. Measured while
// typing on a machine without a GPU, faulting that memory in again page by page for every
// frame was most of the shell's processor time per key and of its time while a caret blinks,
// and attaching a new segment every frame a good part of the X server's. So the memory is
// kept from one frame to the next, and given back once the windows have drawn nothing for a
// second: kept while the user types or scrolls, not held while the window is still.
namespace webshell::gtk {
namespace {

constexpr gint64 STILL_FOR_US = G_USEC_PER_SEC;

// The C library serves blocks up to 32 MiB from its heap and keeps up to 16 MiB of it free,
// instead of handing each frame's images back to the kernel at once.
constexpr int MMAP_THRESHOLD = 32 << 20;
constexpr int TRIM_THRESHOLD = 16 << 20;

// cairo takes the shared memory for images it sends to the X server from pools of segments,
// and removes a pool as soon as nothing in it is in use, the moment it next needs one. An
// image the size of the screen, made before a window draws and held (never drawn into, so none
// of its pages is touched), keeps a pool large enough for any frame, and each frame reuses the
// pages of the one before. When the windows are still the image goes and cairo is asked for a
// one-pixel image at once, which is when it removes the pool: its pages go back then.
class SharedPool {
 public:
  explicit SharedPool(Display* x) : screen_(DefaultScreenOfDisplay(x)) {
    root_ = cairo_xlib_surface_create(x, RootWindowOfScreen(screen_), DefaultVisualOfScreen(screen_), 1, 1);
  }

  void keep() {
    if (keeper_ != nullptr || !shared_) return;
    // The screen's size as it is now: a monitor added since makes it larger.
    keeper_ = cairo_surface_create_similar_image(root_, CAIRO_FORMAT_ARGB32, WidthOfScreen(screen_),
                                                 HeightOfScreen(screen_));
    // Without shared memory (a display on another machine, or none left) cairo sends images
    // over the socket, and there is nothing to keep.
    if (cairo_surface_status(keeper_) != CAIRO_STATUS_SUCCESS ||
        !in_shared_memory(cairo_image_surface_get_data(keeper_))) {
      cairo_surface_destroy(keeper_);
      keeper_ = nullptr;
      shared_ = false;
    }
  }

  void let_go() {
    if (keeper_ == nullptr) return;
    cairo_surface_destroy(keeper_);
    keeper_ = nullptr;
    cairo_surface_destroy(cairo_surface_create_similar_image(root_, CAIRO_FORMAT_ARGB32, 1, 1));
  }

 private:
  // Whether `address` is in a System V shared-memory mapping of this process.
  static bool in_shared_memory(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
      std::uintptr_t from = 0;
      std::uintptr_t to = 0;
      if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &from, &to) == 2 && from <= at && at < to)
        return line.find("/SYSV") != std::string::npos;
    }
    return false;
  }

  Screen* screen_;
  cairo_surface_t* root_ = nullptr;
  cairo_surface_t* keeper_ = nullptr;
  bool shared_ = true;
};

// Made once the toolkit has a display, on X11 only; lives as long as the process.
std::optional<SharedPool>& shared_pool() {
  static std::optional<SharedPool> pool;
  return pool;
}

// Gives back what the frames kept: the heap's free pages and the shared pool.
void give_back() {
  ::malloc_trim(0);
  if (shared_pool()) shared_pool()->let_go();
}

// Ready a second after the last frame of any window.
GSource* still_source() {
  static GSourceFuncs funcs{nullptr,
                            nullptr,
                            [](GSource* source, GSourceFunc, gpointer) -> gboolean {
                              g_source_set_ready_time(source, -1);
                              give_back();
                              return G_SOURCE_CONTINUE;
                            },
                            nullptr,
                            nullptr,
                            nullptr};
  static GSource* source = [] {
    GSource* made = g_source_new(&funcs, sizeof(GSource));
    g_source_set_ready_time(made, -1);
    g_source_attach(made, nullptr);
    return made;
  }();
  return source;
}

void on_before_paint(GdkFrameClock* /*clock*/, gpointer /*data*/) {
  if (shared_pool()) shared_pool()->keep();
}

void on_after_paint(GdkFrameClock* /*clock*/, gpointer /*data*/) {
  g_source_set_ready_time(still_source(), g_get_monotonic_time() + STILL_FOR_US);
}

void on_realize(GtkWidget* window, gpointer /*data*/) {
  // A window's frame clock lives as long as its surface: a window realized again has a new one.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  g_signal_connect(clock, "before-paint", G_CALLBACK(on_before_paint), nullptr);
  g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), nullptr);
}

// Every window the toolkit has (the shell's, its dialogs), now and later.
void watch_windows() {
  GListModel* windows = gtk_window_get_toplevels();
  auto watch = +[](GListModel* list, guint position, guint /*removed*/, guint added, gpointer /*data*/) {
    static const GQuark WATCHED = g_quark_from_static_string("velq-frames-watched");
    for (guint i = position; i < position + added; ++i) {
      const ObjectRef<GObject> window = adopt(G_OBJECT(g_list_model_get_item(list, i)));
      if (g_object_get_qdata(window.get(), WATCHED) != nullptr) continue;
      g_object_set_qdata(window.get(), WATCHED, GINT_TO_POINTER(1));
      g_signal_connect(window.get(), "realize", G_CALLBACK(on_realize), nullptr);
      if (gtk_widget_get_realized(GTK_WIDGET(window.get()))) on_realize(GTK_WIDGET(window.get()), nullptr);
    }
  };
  g_signal_connect(windows, "items-changed", G_CALLBACK(watch), nullptr);
  watch(windows, 0, 0, g_list_model_get_n_items(windows), nullptr);
}

}  // namespace

void keep_frame_memory() {
  ::mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
  ::mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
}

void keep_frame_memory_of_display() {
  GdkDisplay* display = gdk_display_get_default();
  if (display != nullptr && GDK_IS_X11_DISPLAY(display))
    shared_pool().emplace(gdk_x11_display_get_xdisplay(display));
  watch_windows();
}

}  // namespace webshell::gtk
