/*
 * Drives a find bar laid over a web page, with the web view's find controller doing the work.
 * Typing in the entry leads through on_changed() to search(), which asks the controller for a
 * count and for the matches; the count comes back later as a signal, and on_counted() writes it
 * into the label. Enter, the arrow buttons and the window's keys go through step(), which moves on
 * only if the controller already holds the entry's text. Whether the bar is visible is the only
 * open or closed state, and the entry keeps its text while hidden.
 */
#include "gtk/window/page_find.hpp"

#include <string>

#include "gtk/window/page_first_keys.hpp"

namespace webshell::gtk {
namespace {

constexpr guint FIND_OPTIONS = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
constexpr guint MAX_COUNTED = 1000;

// The label serves both as tooltip and as the accessible name, since an icon alone gives a screen
// reader nothing to say. A click leaves the focus where it was, so the user can go on typing in
// the entry.
GtkWidget* icon_button(const char* icon, const char* label) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon);
  gtk_widget_set_tooltip_text(button, label);
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, label, -1);
  gtk_widget_set_focus_on_click(button, FALSE);
  return button;
}

}  // namespace

PageFind::PageFind(GtkWindow* window, WebKitWebView* view)
    : view_(ref_of(view)),
      finder_(webkit_web_view_get_find_controller(view)),
      bar_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4)),
      entry_(gtk_search_entry_new()),
      count_(gtk_label_new(nullptr)) {
  gtk_widget_add_css_class(bar_, "webshell-find-bar");
  gtk_widget_set_halign(bar_, GTK_ALIGN_END);
  gtk_widget_set_valign(bar_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(bar_, 8);
  gtk_widget_set_margin_end(bar_, 8);
  gtk_widget_set_visible(bar_, FALSE);

  gtk_accessible_update_property(GTK_ACCESSIBLE(entry_), GTK_ACCESSIBLE_PROPERTY_LABEL, "Find in page", -1);
  gtk_editable_set_width_chars(GTK_EDITABLE(entry_), 24);
  // The minimum width keeps the buttons and entry from shifting between an empty label and a short
  // count.
  gtk_widget_set_size_request(count_, 90, -1);
  GtkWidget* up = icon_button("go-up-symbolic", "Previous match");
  GtkWidget* down = icon_button("go-down-symbolic", "Next match");
  GtkWidget* shut = icon_button("window-close-symbolic", "Close");
  for (GtkWidget* child : {entry_, count_, up, down, shut}) gtk_box_append(GTK_BOX(bar_), child);

  // The entry emits this a moment after the last keystroke, not at each one, so step() can run
  // before the controller has heard of the new text.
  g_signal_connect(entry_, "search-changed", G_CALLBACK(on_changed), this);
  g_signal_connect_swapped(entry_, "activate", G_CALLBACK(+[](PageFind* self) { self->step(true); }), this);
  // These two signals are the entry's own Ctrl+G and Ctrl+Shift+G bindings; the window's shortcuts
  // below serve the same keys when the focus is elsewhere.
  g_signal_connect_swapped(entry_, "next-match", G_CALLBACK(+[](PageFind* self) { self->step(true); }), this);
  g_signal_connect_swapped(entry_, "previous-match", G_CALLBACK(+[](PageFind* self) { self->step(false); }),
                           this);
  g_signal_connect_swapped(entry_, "stop-search", G_CALLBACK(+[](PageFind* self) { self->close(); }), this);
  g_signal_connect_swapped(down, "clicked", G_CALLBACK(+[](PageFind* self) { self->step(true); }), this);
  g_signal_connect_swapped(up, "clicked", G_CALLBACK(+[](PageFind* self) { self->step(false); }), this);
  g_signal_connect_swapped(shut, "clicked", G_CALLBACK(+[](PageFind* self) { self->close(); }), this);
  // Shift+Enter goes back, as in browsers; the entry knows only Enter.
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed", G_CALLBACK(on_entry_key), this);
  gtk_widget_add_controller(entry_, keys);

  // The count comes from counting alone: a step to the next match reports one match found.
  g_signal_connect(finder_, "counted-matches", G_CALLBACK(on_counted), this);

  run_window_keys_after_page(window,
                             {{"<Control>f", open},
                              {"F3", next},
                              {"<Control>g", next},
                              {"<Shift>F3", previous},
                              {"<Control><Shift>g", previous}},
                             this);
}

// Members are released only after this body, so view_ still holds the view that finder_ belongs
// to.
PageFind::~PageFind() {
  g_signal_handlers_disconnect_by_data(finder_, this);
}

gboolean PageFind::open(GtkWidget* /*window*/, GVariant* /*args*/, gpointer data) {
  auto* self = static_cast<PageFind*>(data);
  // Read before the bar is shown, as the test below needs the earlier state. Ctrl+F on an open bar
  // only focuses and selects the text; it does not restart the search and lose the current match.
  const bool shown = gtk_widget_get_visible(self->bar_);
  gtk_widget_set_visible(self->bar_, TRUE);
  gtk_widget_grab_focus(self->entry_);
  gtk_editable_select_region(GTK_EDITABLE(self->entry_), 0, -1);
  // Opened again, it shows the matches of what it held.
  if (!shown) on_changed(GTK_SEARCH_ENTRY(self->entry_), self);
  return TRUE;
}

// With the bar hidden, the first F3 only opens it: if the entry still holds "cat", open() searches
// for it again, and the second F3 moves to the next match.
gboolean PageFind::next(GtkWidget* window, GVariant* args, gpointer data) {
  auto* self = static_cast<PageFind*>(data);
  if (!gtk_widget_get_visible(self->bar_)) return open(window, args, data);
  self->step(true);
  return TRUE;
}

gboolean PageFind::previous(GtkWidget* window, GVariant* args, gpointer data) {
  auto* self = static_cast<PageFind*>(data);
  if (!gtk_widget_get_visible(self->bar_)) return open(window, args, data);
  self->step(false);
  return TRUE;
}

// Plain Enter returns FALSE here and so still reaches the entry's "activate", which steps forward.
gboolean PageFind::on_entry_key(GtkEventControllerKey* /*keys*/, guint key, guint /*code*/,
                                GdkModifierType state, gpointer data) {
  if ((key != GDK_KEY_Return && key != GDK_KEY_KP_Enter) || (state & GDK_SHIFT_MASK) == 0) return FALSE;
  static_cast<PageFind*>(data)->step(false);
  return TRUE;
}

void PageFind::on_changed(GtkSearchEntry* entry, gpointer data) {
  auto* self = static_cast<PageFind*>(data);
  const char* text = gtk_editable_get_text(GTK_EDITABLE(entry));
  // An empty entry starts no count, so no signal would replace the old number; the label is
  // cleared by hand.
  if (text[0] == '\0') {
    webkit_find_controller_search_finish(self->finder_);
    gtk_label_set_text(GTK_LABEL(self->count_), "");
    return;
  }
  self->search(text);
}

void PageFind::search(const char* text) {
  // Counting first: the engine's count clears the matches' highlights.
  webkit_find_controller_count_matches(finder_, text, FIND_OPTIONS, MAX_COUNTED);
  webkit_find_controller_search(finder_, text, FIND_OPTIONS, MAX_COUNTED);
}

// If the entry holds "cats" while the controller still has "cat", either direction starts a new
// search, even a step back. The null test comes first because the controller has no text before
// its first search, and a std::string cannot be built from null.
void PageFind::step(bool forward) {
  const char* text = gtk_editable_get_text(GTK_EDITABLE(entry_));
  if (text[0] == '\0') return;
  // A search for other text than the controller's starts over from the page's top.
  const char* current = webkit_find_controller_get_search_text(finder_);
  if (current == nullptr || std::string(current) != text)
    search(text);
  else if (forward)
    webkit_find_controller_search_next(finder_);
  else
    webkit_find_controller_search_previous(finder_);
}

void PageFind::on_counted(WebKitFindController* /*finder*/, guint matches, gpointer data) {
  auto* self = static_cast<PageFind*>(data);
  // The limit itself is still exact: 1000 shows "1000 matches", and any larger value shows "more
  // than 1000 matches".
  const std::string shown = matches == 0            ? "No matches"
                            : matches == 1          ? "1 match"
                            : matches > MAX_COUNTED ? "more than " + std::to_string(MAX_COUNTED) + " matches"
                                                    : std::to_string(matches) + " matches";
  gtk_label_set_text(GTK_LABEL(self->count_), shown.c_str());
}

// The text stays in the entry for the next open(); only the controller's search ends.
void PageFind::close() {
  webkit_find_controller_search_finish(finder_);
  gtk_widget_set_visible(bar_, FALSE);
  gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
}

}  // namespace webshell::gtk
