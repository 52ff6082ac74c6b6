/*
 * Builds and edits menus on behalf of web pages and carries the user's choices back to them.
 * Commands arrive with resource ids, which are turned into shared entries; edits such as append or
 * set_text change those entries and then call refresh, which converts the installed tree anew and
 * hands it to the backend. The entries are therefore the lasting state, and what is on display is
 * a copy made from them. In the other direction, activated looks a chosen id up in the menus on
 * record, flips a check mark if there is one and emits an event. The installed menu is remembered
 * with the token of the document that installed it, so that it can be let go when that document
 * goes.
 */
#include "services/menu_commands.hpp"

#include <algorithm>
#include <stdexcept>

#include "webshell/backend/backend.hpp"
#include "webshell/base/page_bounds.hpp"

namespace webshell::detail {
namespace {

using nlohmann::json;
using Kind = PageMenuEntry::Kind;

// The lower bound of 0 is what makes the cast to an unsigned type keep the value.
std::size_t position_arg(const json& args) {
  return static_cast<std::size_t>(integer_arg(args, "position", 0, UINT32_MAX));
}

// No text gives no accelerator, which is how set_accelerator takes one away; text that does not
// parse throws instead of being ignored.
std::optional<Accelerator> accelerator_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  Result<Accelerator> parsed = Accelerator::parse(*text);
  if (!parsed.ok()) throw std::invalid_argument(parsed.error().message);
  return std::move(parsed).value();
}

// Guards a property that only some kinds have; `what` completes the message with the property's
// name.
void require(bool ok, const PageMenuEntry& entry, const char* what) {
  if (!ok) throw std::invalid_argument(std::string("a ") + kind_name(entry.kind) + " has no " + what);
}

// A missing or null "at" gives nothing, and popup then passes no position on. The limits match a
// 32-bit int, so the casts lose nothing.
std::optional<Position> at_arg(const json& args) {
  if (!args.contains("at") || args.at("at").is_null()) return std::nullopt;
  const json& at = object_arg(args, "at");
  return Position{static_cast<int>(integer_arg(at, "x", INT32_MIN, INT32_MAX)),
                  static_cast<int>(integer_arg(at, "y", INT32_MIN, INT32_MAX))};
}

// The nearest point of the window's web view: the toolkit places a menu at a point far outside
// it (a page may send any number) only with warnings and sizes it cannot draw.
Position inside_webview(Position at, const NativeWindow& window) {
  Result<Rect> bounds = window.webview_bounds();
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires: a width
  // of 0 would otherwise give -1. In a view of 800 by 600, the point (5000, -20) becomes (799, 0).
  const Size size = bounds.ok() ? bounds.value().size : Size{};
  return {std::clamp(at.x, 0, std::max(size.width - 1, 0)),
          std::clamp(at.y, 0, std::max(size.height - 1, 0))};
}

}  // namespace

std::shared_ptr<PageMenuEntry> PageMenus::entry(const json& args, const char* name) const {
  return resources_.get<PageMenuEntry>(rid_arg(args, name), "a menu or menu item");
}

std::shared_ptr<PageMenuEntry> PageMenus::container(const json& args) const {
  auto found = entry(args);
  if (!found->is_container())
    throw std::invalid_argument(std::string("a ") + kind_name(found->kind) + " holds no items");
  return found;
}

// Gives the page an id for an entry that may have none that still works. create_default registers
// only the outer menu, so its submenus and items get their ids here, when the page first asks for
// them. An id that no longer names this very entry is replaced too, while a working one is reused,
// so asking twice does not register the entry twice.
json PageMenus::describe(const std::shared_ptr<PageMenuEntry>& entry, const std::string& owner) {
  if (entry->rid == 0 || !resources_.names(entry->rid, entry.get()))
    entry->rid = resources_.add(entry, owner);
  return {{"rid", entry->rid}, {"kind", kind_name(entry->kind)}, {"id", entry->id}};
}

// {"kind", "options": {"id", "text", "enabled", "checked", "accelerator", "icon" (an image
// id), "item" (for Predefined), "items" (ids, for Menu and Submenu)}} -> [rid, id]
json PageMenus::create(const json& args, const std::string& owner) {
  const std::string kind_text = string_arg(args, "kind");
  std::optional<Kind> kind = kind_from_name(kind_text);
  if (!kind) throw std::invalid_argument("there is no menu kind \"" + kind_text + "\"");
  const json options = optional_object_arg(args, "options");

  // An empty id counts as none given: both get a made-up one below.
  std::string id = optional_string_arg(options, "id", MAX_NAME_BYTES).value_or("");
  auto made = std::make_shared<PageMenuEntry>(
      *kind, optional_string_arg(options, "text", MAX_LABEL_BYTES).value_or(""), resources_.kept(), owner);
  made->id = std::move(id);
  made->enabled = optional_bool_arg(options, "enabled").value_or(true);
  if (*kind == Kind::check) made->checked = optional_bool_arg(options, "checked").value_or(false);
  if (*kind == Kind::item || *kind == Kind::check || *kind == Kind::icon)
    made->accelerator = accelerator_of(optional_string_arg(options, "accelerator"));
  if (*kind == Kind::icon && options.contains("icon") && !options.at("icon").is_null())
    made->icon = resources_.get<PageImage>(rid_arg(options, "icon"), "an image");
  // Unlike the options above, "item" is required here, since the role is all that tells one
  // predefined entry from another.
  if (*kind == Kind::predefined) {
    const std::string item = string_arg(options, "item");
    if (!predefined_from_name(item, made->role))
      throw std::invalid_argument("there is no predefined menu item \"" + item + "\"");
  }
  // The items go in before the new menu is registered, so an id that fails to resolve throws
  // without leaving a half-made menu in the table.
  if (made->is_container() && options.contains("items") && !options.at("items").is_null())
    made->insert(0, items_of(options));
  made->rid = resources_.add(made, owner);
  // The made-up id contains the resource id, so it can only be set after add: resource 7 becomes
  // "page-menu-7".
  if (made->id.empty()) made->id = "page-menu-" + std::to_string(made->rid);
  // The items may have left a menu that is shown.
  if (!made->items().empty()) refresh();
  return json::array({made->rid, made->id});
}

// Builds the tree from the leaves up and registers only the outermost menu; describe registers the
// rest on demand.
json PageMenus::create_default(const AppHandle& app, const std::string& owner) {
  auto make = [this, &owner](Kind kind, std::string text, std::vector<std::optional<MenuRole>> roles) {
    auto sub = std::make_shared<PageMenuEntry>(kind, std::move(text), resources_.kept(), owner);
    // Submenus have no resource id yet, so theirs comes from the text, as in "page-menu-Edit".
    sub->id = "page-menu-" + sub->text();
    std::vector<std::shared_ptr<PageMenuEntry>> items;
    for (const auto& role : roles) {
      auto item = std::make_shared<PageMenuEntry>(Kind::predefined, "", resources_.kept(), owner);
      item->role = role;
      // An entry without a role gets an empty id, as there is no predefined item to take one from.
      item->id = role ? predefined_item(*role).id : "";
      items.push_back(std::move(item));
    }
    sub->insert(0, items);
    return sub;
  };
  auto menu = std::make_shared<PageMenuEntry>(Kind::menu, "", resources_.kept(), owner);
  menu->insert(0, {
                      make(Kind::submenu, app.context().package.name,
                           {MenuRole::about, std::nullopt, MenuRole::hide, std::nullopt, MenuRole::quit}),
                      make(Kind::submenu, "Edit",
                           {MenuRole::undo, MenuRole::redo, std::nullopt, MenuRole::cut, MenuRole::copy,
                            MenuRole::paste, MenuRole::select_all}),
                      make(Kind::submenu, "Window", {MenuRole::minimize, MenuRole::close_window}),
                  });
  menu->rid = resources_.add(menu, owner);
  menu->id = "page-menu-" + std::to_string(menu->rid);
  return json::array({menu->rid, menu->id});
}

// {"rid", "items": [ids]}; the items go in at `position`, or at the end, each leaving the
// menu it was in.
void PageMenus::add_items(const json& args, std::optional<std::size_t> position) {
  auto into = container(args);
  into->insert(position.value_or(into->items().size()), items_of(args));
  refresh();
}

// Resolves the whole list before the caller inserts anything, so a lookup that throws leaves the
// menus as they were. Each id is wrapped in an object of its own so that entry can read it like a
// command's argument.
std::vector<std::shared_ptr<PageMenuEntry>> PageMenus::items_of(const json& object) const {
  if (!object.is_object() || !object.contains("items") || !object.at("items").is_array())
    throw std::invalid_argument("the argument \"items\" must be a list of ids");
  std::vector<std::shared_ptr<PageMenuEntry>> items;
  for (const json& rid : object.at("items")) items.push_back(entry(json{{"rid", rid}}));
  return items;
}

// The record changes only after the backend has accepted the menu; on failure the former menu and
// its installer stay on record. `installer` is a copy, so refresh can pass installed_by_ itself.
Status PageMenus::install(const std::shared_ptr<PageMenuEntry>& menu, std::string installer) {
  Result<std::vector<MenuItem>> items = to_menu_items(*menu);
  if (!items.ok()) return items.error();
  if (Status s = install_(Menu{std::move(items).value()}); !s.ok()) return s;
  installed_ = menu;
  installed_by_ = std::move(installer);
  return {};
}

// Forgets the installed menu if the document of `token` installed it, and returns whether it did.
// What is on display is not touched here: true tells the caller that the menu has lost its
// document.
bool PageMenus::document_gone(std::string_view token) {
  if (!installed_ || installed_by_ != token) return false;
  installed_.reset();
  installed_by_.clear();
  return true;
}

// To be called after the entries have changed, as it shows their present state. A failure throws
// but undoes nothing, and commands call it before resolving, so the page does not get a success
// for a menu that was not updated.
void PageMenus::refresh() {
  if (site_ != nullptr) site_->refresh();
  if (!installed_) return;
  if (Status s = install(installed_, installed_by_); !s.ok())
    throw std::runtime_error("the change is kept, but the menu shown stays as it was: " + s.error().message);
}

void PageMenus::activated(const AppHandle& app, std::string_view id) {
  // The first match wins: the installed menu, then the last popup, then site_. An id used in two
  // of them is taken from the earlier one, and an unknown id emits no event.
  std::shared_ptr<PageMenuEntry> item = installed_ ? installed_->find(id) : nullptr;
  if (!item && popped_up_) item = popped_up_->find(id);
  if (!item && site_ != nullptr) item = site_->find(id);
  if (!item) return;
  if (item->kind == Kind::check) {
    // Flipped before the event goes out, so a page that asks for the state in response gets the
    // new one.
    item->checked = !item->checked;
    // install is called directly and its status dropped, because refresh would throw and the event
    // would not be sent. A check item found only in a popup needs no reinstall.
    if (installed_ && installed_->holds(*item)) (void)install(installed_, installed_by_);
    if (site_ != nullptr) site_->refresh();
  }
  (void)app.emit(PAGE_MENU_EVENT, std::string(id));
}

void PageMenus::add_commands(CommandRegistry& commands) {
  auto add = [&commands](const char* operation, std::vector<std::string> parameters, Command command) {
    commands.add(std::string("plugin:menu|") + operation, std::move(parameters), std::move(command));
  };

  add("new", {"kind", "options?"},
      [this](const Invocation& inv, Reply reply) { reply.resolve(create(inv.args, inv.caller.token)); });
  add("create_default", {}, [this](const Invocation& inv, Reply reply) {
    reply.resolve(create_default(inv.app, inv.caller.token));
  });
  add("append", {"rid", "items"}, [this](const Invocation& inv, Reply reply) {
    add_items(inv.args, std::nullopt);
    reply.resolve();
  });
  add("prepend", {"rid", "items"}, [this](const Invocation& inv, Reply reply) {
    add_items(inv.args, 0);
    reply.resolve();
  });
  add("insert", {"rid", "items", "position"}, [this](const Invocation& inv, Reply reply) {
    add_items(inv.args, position_arg(inv.args));
    reply.resolve();
  });
  add("remove", {"rid", "item"}, [this](const Invocation& inv, Reply reply) {
    auto from = container(inv.args);
    auto item = entry(inv.args, "item");
    if (!from->remove(*item)) throw std::invalid_argument("the item is not in this menu");
    refresh();
    reply.resolve();
  });
  // Resolves with the removed item, or null when there is none at that position.
  add("remove_at", {"rid", "position"}, [this](const Invocation& inv, Reply reply) {
    auto from = container(inv.args);
    const std::size_t at = position_arg(inv.args);
    // Positions count from 0, so in a menu of three items position 3 is already past the end.
    if (at >= from->items().size()) return reply.resolve(nullptr);
    // A shared pointer of its own keeps the item alive once the menu has let go of it, until
    // describe hands it to the page.
    auto item = from->items()[at];
    from->remove(*item);
    refresh();
    reply.resolve(describe(item, inv.caller.token));
  });
  add("items", {"rid"}, [this](const Invocation& inv, Reply reply) {
    json all = json::array();
    for (const auto& item : container(inv.args)->items()) all.push_back(describe(item, inv.caller.token));
    reply.resolve(all);
  });
  add("get", {"rid", "id"}, [this](const Invocation& inv, Reply reply) {
    auto found = container(inv.args)->find(string_arg(inv.args, "id"));
    reply.resolve(found ? describe(found, inv.caller.token) : json(nullptr));
  });

  add("text", {"rid"}, [this](const Invocation& inv, Reply reply) {
    auto e = entry(inv.args);
    require(e->kind != Kind::menu, *e, "text");
    // A predefined entry without text of its own answers with the standard label for its role; the
    // entry itself keeps its empty text.
    if (e->kind == Kind::predefined && e->text().empty() && e->role)
      return reply.resolve(standard_label(*e->role, inv.app.context().package.name));
    reply.resolve(e->text());
  });
  add("set_text", {"rid", "text"}, [this](const Invocation& inv, Reply reply) {
    auto e = entry(inv.args);
    require(e->kind != Kind::menu, *e, "text");
    e->set_text(string_arg(inv.args, "text", MAX_LABEL_BYTES));
    refresh();
    reply.resolve();
  });
  add("is_enabled", {"rid"}, [this](const Invocation& inv, Reply reply) {
    auto e = entry(inv.args);
    require(e->kind != Kind::menu, *e, "enabled state");
    reply.resolve(e->enabled);
  });
  add("set_enabled", {"rid", "enabled"}, [this](const Invocation& inv, Reply reply) {
    auto e = entry(inv.args);
    require(e->kind != Kind::menu, *e, "enabled state");
    e->enabled = bool_arg(inv.args, "enabled");
    refresh();
    reply.resolve();
  });
  add("is_checked", {"rid"}, [this](const Invocation& inv, Reply reply) {
    auto e = entry(inv.args);
    require(e->kind == Kind::check, *e, "check mark");
    reply.resolve(e->checked);
  });
  add("set_checked", {"rid", "checked"}, [this](const Invocation& inv, Reply reply) {
    auto e = entry(inv.args);
    require(e->kind == Kind::check, *e, "check mark");
    e->checked = bool_arg(inv.args, "checked");
    refresh();
    reply.resolve();
  });
  add("set_accelerator", {"rid", "accelerator"}, [this](const Invocation& inv, Reply reply) {
    auto e = entry(inv.args);
    require(e->kind == Kind::item || e->kind == Kind::check || e->kind == Kind::icon, *e, "accelerator");
    e->accelerator = accelerator_of(optional_string_arg(inv.args, "accelerator"));
    refresh();
    reply.resolve();
  });
  add("set_icon", {"rid", "icon"}, [this](const Invocation& inv, Reply reply) {
    auto e = entry(inv.args);
    require(e->kind == Kind::icon, *e, "icon");
    auto it = inv.args.find("icon");
    e->icon = it == inv.args.end() || it->is_null()
                  ? nullptr
                  : resources_.get<PageImage>(rid_arg(inv.args, "icon"), "an image");
    reply.resolve();
  });

  add("popup", {"rid", "at?", "window?"}, [this](const Invocation& inv, Reply reply) {
    auto menu = container(inv.args);
    // Converted before the window is involved, so a menu that cannot be shown is reported as a bad
    // argument.
    Result<std::vector<MenuItem>> items = to_menu_items(*menu);
    if (!items.ok()) throw std::invalid_argument(items.error().message);
    const std::optional<Position> at = at_arg(inv.args);
    Status s = window_arg(inv, "window").with_native([items = std::move(items).value(), at](NativeWindow& w) {
      return w.popup_menu(items, at ? std::optional(inside_webview(*at, w)) : std::nullopt);
    });
    if (!s.ok()) throw std::runtime_error(s.error().message);
    // Recorded only after the popup succeeded, so a failed one leaves the earlier menu in place
    // for activated to search.
    popped_up_ = menu;
    reply.resolve();
  });
  // Every window on Linux shows the one application menu, so a window's menu is that one.
  for (const char* operation : {"set_as_app_menu", "set_as_window_menu"}) {
    add(operation, {"rid", "window?"}, [this](const Invocation& inv, Reply reply) {
      auto menu = entry(inv.args);
      if (menu->kind != Kind::menu) throw std::invalid_argument("only a Menu can be installed");
      (void)window_arg(inv, "window");
      // The caller's token is what document_gone later compares with.
      if (Status s = install(menu, inv.caller.token); !s.ok()) throw std::runtime_error(s.error().message);
      reply.resolve();
    });
  }
  for (const char* operation : {"set_as_help_menu_for_nsapp", "set_as_windows_menu_for_nsapp"}) {
    // The capture copies a pointer to a string literal, which stays valid after the loop has
    // ended.
    add(operation, {}, [operation](const Invocation&, Reply reply) {
      reply.reject(std::string("menu.") + operation + " is not supported on Linux");
    });
  }
}

}  // namespace webshell::detail
