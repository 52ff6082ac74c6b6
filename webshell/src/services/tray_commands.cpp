/*
 * Handles the page's tray icon commands and keeps each icon in step with the state stored for it.
 * A new tray is entered in the resource table, its id waits in pending_ids_, and it joins trays_
 * once the status area has delivered the icon. trays_ holds weak pointers, so closing the resource
 * is what lets a tray and its icon go. Changes are written to the tray's state first and then
 * pushed to the icon; while there is no icon yet they wait in the state.
 */
#include "services/tray_commands.hpp"

#include <algorithm>
#include <stdexcept>

#include "webshell/base/page_bounds.hpp"

namespace webshell::detail {
namespace {

using nlohmann::json;

// Null counts as absent, so a page may pass null for an option it does not want.
bool present(const json& object, const char* name) {
  return object.is_object() && object.contains(name) && !object.at(name).is_null();
}

}  // namespace

// The strong pointers returned keep the trays alive while a caller loops over them. Trays still
// waiting for the status area are not included.
std::vector<std::shared_ptr<PageTray>> PageTrays::open_trays() const {
  std::vector<std::shared_ptr<PageTray>> open;
  for (const auto& weak : trays_)
    if (auto tray = weak.lock()) open.push_back(std::move(tray));
  return open;
}

std::shared_ptr<PageTray> PageTrays::tray(const json& args) const {
  return resources_.get<PageTray>(rid_arg(args, "rid"), "a tray icon");
}

// Sees only trays already shown; create therefore also looks through pending_ids_ for an id in
// use.
std::shared_ptr<PageTray> PageTrays::by_id(std::string_view id) const {
  for (auto& tray : open_trays())
    if (tray->state.id == id) return tray;
  return nullptr;
}

// Trays are searched in the order they were shown, and the first item with the id wins when two
// menus share one.
std::shared_ptr<PageMenuEntry> PageTrays::find(std::string_view item_id) const {
  for (const auto& tray : open_trays()) {
    if (!tray->menu) continue;
    if (auto item = tray->menu->find(item_id)) return item;
  }
  return nullptr;
}

// state.menu is a converted copy of the entry tree, so changes to the entries reach an icon only
// when the copy is rebuilt here.
void PageTrays::refresh() {
  for (const auto& tray : open_trays()) {
    if (!tray->menu) continue;
    // A menu the page made unshowable since keeps its last good form in the tray.
    Result<std::vector<MenuItem>> items = to_menu_items(*tray->menu);
    if (!items.ok()) continue;
    tray->state.menu = std::move(items).value();
    if (tray->shown) tray->shown->update(tray->state);
  }
}

// All checks come before the first assignment, so a call that throws leaves the tray with the menu
// it had.
void PageTrays::set_menu(PageTray& tray, const json& menu) const {
  if (menu.is_null()) {
    tray.menu.reset();
    tray.state.menu.clear();
    return;
  }
  // rid_arg reads a named member, so the bare value is wrapped in an object under the name its
  // error should mention.
  auto entry = resources_.get<PageMenuEntry>(rid_arg(json{{"menu", menu}}, "menu"), "a menu");
  if (!entry->is_container()) throw std::invalid_argument("a tray icon's menu must be a Menu or a Submenu");
  Result<std::vector<MenuItem>> items = to_menu_items(*entry);
  if (!items.ok()) throw std::invalid_argument(items.error().message);
  // The entry is kept beside the converted items because find and refresh walk it. It also keeps
  // the menu alive after the page closes the menu's id.
  tray.menu = std::move(entry);
  tray.state.menu = std::move(items).value();
}

// Null removes the icon. An id that is unknown or not an image throws before the assignment, so
// the old icon stays.
void PageTrays::set_icon(PageTray& tray, const json& icon) const {
  if (icon.is_null()) {
    tray.state.icon.reset();
    return;
  }
  tray.state.icon = resources_.get<PageImage>(rid_arg(json{{"icon", icon}}, "icon"), "an image")->image;
}

// {"options": {"id", "icon" (an image id), "menu" (a menu id), "tooltip", "title",
// "menuOnLeftClick"}} -> [rid, id], once the status area shows the icon.
void PageTrays::create(const Invocation& inv, Reply reply) {
  // Options are read and checked before anything is registered, so a bad one leaves no resource or
  // pending id behind.
  const json options = optional_object_arg(inv.args, "options");

  auto made = std::make_shared<PageTray>();
  made->state.id = optional_string_arg(options, "id", MAX_NAME_BYTES).value_or("");
  made->state.title = optional_string_arg(options, "title", MAX_LABEL_BYTES).value_or("");
  made->state.tooltip = optional_string_arg(options, "tooltip", MAX_LABEL_BYTES).value_or("");
  made->state.menu_on_left_click =
      optional_bool_arg(options, "menuOnLeftClick").value_or(made->state.menu_on_left_click);
  if (present(options, "icon")) set_icon(*made, options.at("icon"));
  if (present(options, "menu")) set_menu(*made, options.at("menu"));
  // An empty id is not compared, since one is generated for it further down.
  if (!made->state.id.empty() && (by_id(made->state.id) || std::find(pending_ids_.begin(), pending_ids_.end(),
                                                                     made->state.id) != pending_ids_.end()))
    throw std::invalid_argument("there is already a tray icon with the id \"" + made->state.id + "\"");

  // Waiting trays count too; otherwise a burst of calls could pass the limit before the first icon
  // is shown.
  if (open_trays().size() + pending_ids_.size() >= MAX_PAGE_TRAYS)
    throw std::runtime_error("the page has " + std::to_string(MAX_PAGE_TRAYS) +
                             " tray icons, as many as it may have: remove one first");
  // The id is taken now, so that a second "new" with it fails while the first waits.
  made->rid = resources_.add(made, inv.caller.token);
  // The generated id needs the resource id, so it comes after the add: resource 7 becomes
  // "tray-7", or "tray-7-" if a shown tray already uses that name.
  if (made->state.id.empty()) {
    made->state.id = "tray-" + std::to_string(made->rid);
    while (by_id(made->state.id)) made->state.id += "-";
  }
  // From here until ready runs, the id is reserved by this list alone, as by_id does not know the
  // tray yet.
  pending_ids_.push_back(made->state.id);

  // A strong pointer in the click handler would keep the tray alive for as long as the handler
  // exists, and its icon would stay after the page closed the id.
  std::weak_ptr<PageTray> weak = made;
  auto clicked = [this, weak](const StatusItemClick& click) {
    auto tray = weak.lock();
    // A click that arrives after the tray has gone is dropped.
    if (!tray) return;
    emit_(PAGE_TRAY_EVENT, json{{"id", tray->state.id},
                                {"rid", tray->rid},
                                {"type", click_kind_name(click.kind)},
                                {"position", {{"x", click.x}, {"y", click.y}}}});
  };
  // Holds the tray strongly, so it still exists when the answer comes even if the page has closed
  // its id. Whether the id is still open must therefore be asked of the resource table.
  auto ready = [this, made, reply](Result<std::unique_ptr<StatusItem>> shown) {
    // Done first, so the id becomes free whichever way the call ends.
    std::erase(pending_ids_, made->state.id);
    if (!shown.ok()) {
      // The page may have closed the id already, and closing an unknown id throws.
      if (resources_.names(made->rid, made.get())) resources_.close(made->rid);
      return reply.reject(shown.error().message);
    }
    // The page closed the id while the status area was taking the icon: it goes at once.
    if (!resources_.names(made->rid, made.get()))
      return reply.reject("the tray icon was closed before it was shown");
    made->shown = std::move(shown).value();
    // What the page changed meanwhile.
    made->shown->update(made->state);
    // Only now can by_id, find and refresh reach the tray.
    trays_.push_back(made);
    // Closed trays leave expired pointers behind; clearing them here keeps the list from growing
    // with every tray ever made.
    std::erase_if(trays_, [](const auto& w) { return w.expired(); });
    reply.resolve(json::array({made->rid, made->state.id}));
  };
  // Everything ready relies on is set up before this call, so it also works if the answer comes
  // before create_ returns.
  create_(made->state, std::move(clicked), std::move(ready));
}

void PageTrays::add_commands(CommandRegistry& commands) {
  // The commands capture this, so the object must outlive any call made through the registry.
  auto add = [&commands](const char* operation, std::vector<std::string> parameters, Command command) {
    commands.add(std::string("plugin:tray|") + operation, std::move(parameters), std::move(command));
  };
  add("new", {"options?"}, [this](const Invocation& inv, Reply reply) { create(inv, std::move(reply)); });
  // {"id"} -> the tray's resource id, or null when no open tray has that id.
  add("get_by_id", {"id"}, [this](const Invocation& inv, Reply reply) {
    // A tray still waiting for the status area is answered with null.
    auto found = by_id(string_arg(inv.args, "id"));
    reply.resolve(found ? json(found->rid) : json(nullptr));
  });
  // {"id"} -> true when a tray had that id and is gone now, false when none had it.
  add("remove_by_id", {"id"}, [this](const Invocation& inv, Reply reply) {
    auto found = by_id(string_arg(inv.args, "id"));
    // The local pointer still holds the tray after the close, so its icon lasts at least until
    // this handler ends.
    if (found) resources_.close(found->rid);
    reply.resolve(found != nullptr);
  });

  // The setters: {"rid", <value>}; each shows the change at once.
  struct Setter {
    const char* operation;
    std::vector<std::string> parameters;
    // A plain function pointer, so the entries capture nothing and get the service and the tray as
    // arguments.
    void (*apply)(const PageTrays&, PageTray&, const json& args);
  };
  const Setter setters[] = {
      {"set_icon",
       {"rid", "icon"},
       [](const PageTrays& self, PageTray& t, const json& a) { self.set_icon(t, a.value("icon", json())); }},
      // Linux draws tray icons as they are: the template flag changes nothing there.
      {"set_icon_with_as_template",
       {"rid", "icon", "asTemplate"},
       [](const PageTrays& self, PageTray& t, const json& a) {
         (void)bool_arg(a, "asTemplate");
         // A missing "icon" member is read as null, which removes the icon.
         self.set_icon(t, a.value("icon", json()));
       }},
      {"set_menu",
       {"rid", "menu"},
       [](const PageTrays& self, PageTray& t, const json& a) { self.set_menu(t, a.value("menu", json())); }},
      {"set_title",
       {"rid", "title"},
       [](const PageTrays&, PageTray& t, const json& a) {
         // Without a title in the arguments the old one is cleared, not kept.
         t.state.title = optional_string_arg(a, "title", MAX_LABEL_BYTES).value_or("");
       }},
      {"set_tooltip",
       {"rid", "tooltip"},
       [](const PageTrays&, PageTray& t, const json& a) {
         t.state.tooltip = optional_string_arg(a, "tooltip", MAX_LABEL_BYTES).value_or("");
       }},
      {"set_visible",
       {"rid", "visible"},
       [](const PageTrays&, PageTray& t, const json& a) { t.state.visible = bool_arg(a, "visible"); }},
      {"set_show_menu_on_left_click",
       {"rid", "onLeft"},
       [](const PageTrays&, PageTray& t, const json& a) {
         t.state.menu_on_left_click = bool_arg(a, "onLeft");
       }},
  };
  // The table is local to this function, so each command copies its function pointer and keeps no
  // reference to the entry.
  for (const Setter& setter : setters) {
    add(setter.operation, setter.parameters,
        [this, apply = setter.apply](const Invocation& inv, Reply reply) {
          auto found = tray(inv.args);
          apply(*this, *found, inv.args);
          // There is no icon while the tray waits for the status area; ready then sends the
          // changed state.
          if (found->shown) found->shown->update(found->state);
          reply.resolve();
        });
  }

  // The status area has no monochrome template icons, and icons reach it as pixels, with
  // no files in between.
  add("set_icon_as_template", {"rid"}, [this](const Invocation& inv, Reply reply) {
    (void)tray(inv.args);
    // The id is looked up first, so an unknown one is reported as such and not as a missing
    // feature.
    reply.reject("template tray icons are not supported on Linux");
  });
  // Registered although it does nothing, so that a page calling it gets this explanation.
  add("set_temp_dir_path", {}, [](const Invocation&, Reply reply) {
    reply.reject("a folder for tray icon files is not supported on Linux");
  });
}

}  // namespace webshell::detail
