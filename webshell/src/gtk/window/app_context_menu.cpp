/*
 * Filters the engine's context menu in place before it is shown. The view's signal leads to fit,
 * which judges the link under the pointer and builds a replacement for Open Link; keep_fitting
 * then empties each menu, sorts its items and refills it, going down into submenus first. A click
 * on the replacement arrives later through the open-link action, which carries the address to the
 * host. The window is held weakly and locked at each use, since it may close between the menu and
 * the click.
 */
#include "gtk/window/app_context_menu.hpp"

#include <string_view>
#include <vector>

namespace webshell::gtk {
namespace {

constexpr const char* OPEN_LINK_LABEL = "_Open Link";

// What the engine offers that also fits an application: editing, spelling, copying what is
// under the pointer and the controls of a video or sound. Anything else the engine adds (new
// windows, downloads, navigation, input methods, control characters) is left out.
bool fits_an_app(WebKitContextMenuAction action, bool developer_tools) {
  // A list of what is allowed, so an action the engine adds later stays out until it is named
  // here. Items without a stock action fall to the default too; keep_fitting makes an exception
  // for those that carry a submenu.
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE: return true;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT: return developer_tools;
    default: return false;
  }
}

// Schemes are case-insensitive, so "JavaScript:void(0)" matches as well; 11 is the length of
// "javascript:" with its colon. Null counts as no script address, which is why fit tests the link
// for null separately.
bool is_script_address(const char* uri) {
  return uri != nullptr && g_ascii_strncasecmp(uri, "javascript:", 11) == 0;
}

// The menu's items as they are, each with a reference of its own, and the menu emptied.
std::vector<ObjectRef<WebKitContextMenuItem>> take_items(WebKitContextMenu* menu) {
  // The references are taken before the menu is emptied, because removal drops the menu's own and
  // could free an item that is still to be put back.
  std::vector<ObjectRef<WebKitContextMenuItem>> items;
  for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next)
    items.push_back(ref_of(WEBKIT_CONTEXT_MENU_ITEM(it->data)));
  webkit_context_menu_remove_all(menu);
  return items;
}

// Puts `kept` back into `menu` with no separator first, last or twice in a row.
void put_back(WebKitContextMenu* menu, const std::vector<ObjectRef<WebKitContextMenuItem>>& kept) {
  // A separator is only remembered when met, and written once another item follows it. So
  // separator, Copy, separator, separator, Paste, separator becomes Copy, separator, Paste: `any`
  // is still false at the first one, the two in the middle merge, and the last is never written.
  bool separator_due = false;
  bool any = false;
  for (const auto& item : kept) {
    if (webkit_context_menu_item_is_separator(item.get())) {
      separator_due = any;
      continue;
    }
    if (separator_due) webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    separator_due = false;
    any = true;
    webkit_context_menu_append(menu, item.get());
  }
}

// Keeps what fits in `menu` and its submenus; `open_link` (or nothing) stands in for the
// engine's Open Link. Whether anything is left.
bool keep_fitting(WebKitContextMenu* menu, bool developer_tools, WebKitContextMenuItem* open_link,
                  bool copy_link) {
  std::vector<ObjectRef<WebKitContextMenuItem>> kept;
  for (auto& item : take_items(menu)) {
    if (webkit_context_menu_item_is_separator(item.get())) {
      kept.push_back(std::move(item));
      continue;
    }
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item.get());
    if (action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK) {
      // The replacement takes the place of the engine's item, so the menu's order stays. With no
      // replacement the entry just disappears.
      if (open_link != nullptr) kept.push_back(ref_of(open_link));
      continue;
    }
    if (action == WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD && !copy_link) continue;
    if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item.get())) {
      // The submenu is trimmed before its parent is judged, and a parent whose submenu ends up
      // empty is dropped. A parent with no stock action is a mere heading and stays for what is
      // left in it; one with a stock action must also pass fits_an_app. Null is passed for
      // `open_link`, so the replacement appears at the top level only.
      if (keep_fitting(submenu, developer_tools, nullptr, copy_link) &&
          (action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION || fits_an_app(action, developer_tools)))
        kept.push_back(std::move(item));
      continue;
    }
    if (fits_an_app(action, developer_tools)) kept.push_back(std::move(item));
  }
  put_back(menu, kept);
  return webkit_context_menu_get_n_items(menu) > 0;
}

}  // namespace

// Both signals carry a bare `this`, so the object must stay at its address; that is why copying is
// deleted. The action takes a string parameter, which lets one action serve every link.
AppContextMenu::AppContextMenu(WebKitWebView* view, std::weak_ptr<NativeWindow> window, BackendHost& host)
    : view_(ref_of(view)),
      window_(std::move(window)),
      host_(host),
      open_link_(adopt(g_simple_action_new("open-link", G_VARIANT_TYPE_STRING))) {
  g_signal_connect(open_link_.get(), "activate", G_CALLBACK(on_open_link), this);
  g_signal_connect(view_.get(), "context-menu", G_CALLBACK(on_context_menu), this);
}

// The view and the action are reference-counted and may outlive this object, so their handlers
// must go before `this` dangles.
AppContextMenu::~AppContextMenu() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(open_link_.get(), this);
}

gboolean AppContextMenu::on_context_menu(WebKitWebView* /*view*/, WebKitContextMenu* menu,
                                         WebKitHitTestResult* hit, gpointer data) {
  auto* self = static_cast<AppContextMenu*>(data);
  self->fit(menu, hit);
  // Nothing left: no menu at all rather than an empty one.
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

void AppContextMenu::fit(WebKitContextMenu* menu, WebKitHitTestResult* hit) {
  const bool developer_tools = host_.context().config.build.developer_tools;
  const char* link =
      webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
  std::shared_ptr<NativeWindow> window = window_.lock();
  ObjectRef<WebKitContextMenuItem> open_link;
  if (link != nullptr && window && host_.may_open_externally(window, link)) {
    // A new menu item starts with a floating reference; sinking it gives a full one for `adopt` to
    // own. The address travels as the item's target value and comes back to on_open_link as its
    // parameter.
    open_link = adopt(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref_sink(webkit_context_menu_item_new_from_gaction(
        G_ACTION(open_link_.get()), OPEN_LINK_LABEL, g_variant_new_string(link)))));
  }
  // Copying a link does not depend on whether it may be opened: a refused address can still be
  // copied, a script address cannot.
  keep_fitting(menu, developer_tools, open_link.get(), link != nullptr && !is_script_address(link));
}

void AppContextMenu::on_open_link(GSimpleAction* /*action*/, GVariant* address, gpointer data) {
  auto* self = static_cast<AppContextMenu*>(data);
  if (std::shared_ptr<NativeWindow> window = self->window_.lock())
    self->host_.open_externally(window, g_variant_get_string(address, nullptr));
}

}  // namespace webshell::gtk
