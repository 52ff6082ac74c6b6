/*
 * Measures the controls' strip after each paint and passes the area beside it to the page by two
 * routes. A user script in the view's content manager serves documents that start later, and a
 * direct call updates the one already loaded. The frame clock exists only while the window is
 * realized, so watching starts and stops with the realize and unrealize signals.
 */
#include "gtk/window/controls_area.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "js/window_controls_js.hpp"

namespace webshell::gtk {
namespace {

std::string controls_script(const std::string& area) {
  return std::string(reinterpret_cast<const char*>(detail::js::window_controls),
                     detail::js::window_controls_size) +
         "(" + area + ");\n";
}

}  // namespace

ControlsArea::ControlsArea(GtkWindow* window, WebKitWebView* view, GtkWidget* strip)
    : window_(window), view_(ref_of(view)), strip_(strip) {
  // Installed before any measure, so a document that starts before the first paint still finds an
  // area, with zero sizes.
  install(
      nlohmann::json{{"visible", strip != nullptr}, {"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}}.dump());
  g_signal_connect(window_, "realize", G_CALLBACK(on_realize), this);
  g_signal_connect(window_, "unrealize", G_CALLBACK(on_unrealize), this);
  // A window realized earlier will not send the signal again for this handler, so it is called by
  // hand.
  if (gtk_widget_get_realized(GTK_WIDGET(window_))) on_realize(GTK_WIDGET(window_), this);
}

ControlsArea::~ControlsArea() {
  stop_watching();
  g_signal_handlers_disconnect_by_data(window_, this);
  if (script_ != nullptr) {
    webkit_user_content_manager_remove_script(webkit_web_view_get_user_content_manager(view_.get()), script_);
    webkit_user_script_unref(script_);
  }
}

// Swaps the old script for the new one; without the removal, each change would leave another
// script to run in every new document.
void ControlsArea::install(const std::string& area) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_.get());
  if (script_ != nullptr) {
    webkit_user_content_manager_remove_script(manager, script_);
    webkit_user_script_unref(script_);
  }
  script_ = webkit_user_script_new(controls_script(area).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script_);
  area_ = area;
}

void ControlsArea::on_realize(GtkWidget* window, gpointer data) {
  auto* self = static_cast<ControlsArea*>(data);
  // Drops any earlier clock first, so at most one after-paint handler is connected.
  self->stop_watching();
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  if (clock == nullptr) return;
  self->clock_ = ref_of(clock);
  self->painted_ = g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), self);
}

void ControlsArea::on_unrealize(GtkWidget* /*window*/, gpointer data) {
  static_cast<ControlsArea*>(data)->stop_watching();
}

void ControlsArea::stop_watching() {
  if (clock_ && painted_ != 0) g_signal_handler_disconnect(clock_.get(), painted_);
  painted_ = 0;
  clock_.reset();
}

void ControlsArea::on_after_paint(GdkFrameClock* /*clock*/, gpointer data) {
  static_cast<ControlsArea*>(data)->measure();
}

void ControlsArea::measure() {
  const double zoom = webkit_web_view_get_zoom_level(view_.get());
  graphene_rect_t strip;
  const bool visible = strip_ != nullptr && gtk_widget_get_mapped(strip_) &&
                       gtk_widget_compute_bounds(strip_, GTK_WIDGET(view_.get()), &strip);
  nlohmann::json area{{"visible", visible}, {"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}};
  if (visible) {
    // The page's CSS pixels: the view's pixels at the page's zoom.
    const double right = std::ceil(static_cast<double>(strip.origin.x + strip.size.width) / zoom);
    // Rounding goes inwards, so the area never reaches under the controls. With a strip ending at
    // 100, a view 1000 wide and zoom 1.5, x is ceil(66.7) = 67 and the width floor(666.7) - 67 =
    // 599.
    area["x"] = right;
    area["width"] = std::max(0.0, std::floor(gtk_widget_get_width(GTK_WIDGET(view_.get())) / zoom) - right);
    area["height"] = std::ceil(static_cast<double>(strip.origin.y + strip.size.height) / zoom);
  }
  const std::string measured = area.dump();
  // This runs every frame, so an unchanged area must end here. Without a strip the text equals the
  // constructor's, and nothing more is sent.
  if (measured == area_) return;
  install(measured);
  // The test for the function lets the call pass quietly in a document that does not have it.
  const std::string update =
      "window.__webshellWindowControls && window.__webshellWindowControls(" + measured + ")";
  webkit_web_view_evaluate_javascript(view_.get(), update.c_str(), static_cast<gssize>(update.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace webshell::gtk
