// Tray icons the page makes, called the way a page calls them (a bridge message from a
// local page in the window "main"), on the headless backend's status area.
#include <gtest/gtest.h>

#include "local_page_call.hpp"
#include "services/menu_commands.hpp"
#include "services/tray_commands.hpp"
#include "webshell/app/app.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace {

using nlohmann::json;
using webshell::testing::HeadlessBackend;
using webshell::testing::HeadlessStatusItem;

using Answer = webshell::testing::PageAnswer;

class Trays : public webshell::testing::LocalPageTest {
 protected:
  void SetUp() override {
    std::vector<std::string> commands{"plugin:resources|close", "plugin:image|new", "plugin:menu|new",
                                      "plugin:menu|set_text", "plugin:menu|is_checked"};
    for (const char* op : {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                           "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                           "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"})
      commands.push_back(std::string("plugin:tray|") + op);
    open_main_window(commands);
  }

  json menu_entry(const std::string& kind, const json& options) {
    return ok("plugin:menu|new", {{"kind", kind}, {"options", options}})[0];
  }

  HeadlessStatusItem& shown(std::size_t i) { return *backend->status_items.at(i); }
};

TEST_F(Trays, TheStatusAreaShowsWhatThePageSetAndKeepsUpWithChanges) {
  json icon = ok("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  json quit = menu_entry("Predefined", {{"item", "Quit"}});
  json menu = menu_entry("Menu", {{"items", {quit}}});
  json made = ok("plugin:tray|new", {{"options",
                                      {{"id", "main-tray"},
                                       {"title", "Orders"},
                                       {"tooltip", "3 new"},
                                       {"icon", icon},
                                       {"menu", menu},
                                       {"menuOnLeftClick", false}}}});
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1], "main-tray");
  ASSERT_EQ(backend->status_items.size(), 1u);
  webshell::StatusItemState state = shown(0).state;
  EXPECT_EQ(state.id, "main-tray");
  EXPECT_EQ(state.title, "Orders");
  EXPECT_EQ(state.tooltip, "3 new");
  ASSERT_TRUE(state.icon);
  EXPECT_EQ(state.icon->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_FALSE(state.menu_on_left_click);
  EXPECT_TRUE(state.visible);
  ASSERT_EQ(state.menu.size(), 1u);
  EXPECT_EQ(state.menu[0].role, webshell::MenuRole::quit);

  const json rid = made[0];
  ok("plugin:tray|set_title", {{"rid", rid}, {"title", "Invoices"}});
  ok("plugin:tray|set_tooltip", {{"rid", rid}, {"tooltip", nullptr}});
  ok("plugin:tray|set_visible", {{"rid", rid}, {"visible", false}});
  ok("plugin:tray|set_show_menu_on_left_click", {{"rid", rid}, {"onLeft", true}});
  ok("plugin:tray|set_icon", {{"rid", rid}, {"icon", nullptr}});
  ok("plugin:tray|set_menu", {{"rid", rid}, {"menu", nullptr}});
  state = shown(0).state;
  EXPECT_EQ(state.title, "Invoices");
  EXPECT_EQ(state.tooltip, "");
  EXPECT_FALSE(state.visible);
  EXPECT_TRUE(state.menu_on_left_click);
  EXPECT_FALSE(state.icon);
  EXPECT_TRUE(state.menu.empty());
  // Linux has no template icons; the icon itself is set all the same.
  ok("plugin:tray|set_icon_with_as_template", {{"rid", rid}, {"icon", icon}, {"asTemplate", true}});
  EXPECT_TRUE(shown(0).state.icon);
}

TEST_F(Trays, IdsFindTraysAndRemovingByIdOrClosingTakesThemAway) {
  json first = ok("plugin:tray|new", {{"options", {{"id", "a"}}}});
  json second = ok("plugin:tray|new");  // no options at all
  EXPECT_EQ(second[1], "tray-" + second[0].dump());
  EXPECT_EQ(ok("plugin:tray|get_by_id", {{"id", "a"}}), first[0]);
  EXPECT_EQ(ok("plugin:tray|get_by_id", {{"id", second[1]}}), second[0]);
  EXPECT_EQ(ok("plugin:tray|get_by_id", {{"id", "nothing"}}), json(nullptr));

  EXPECT_EQ(ok("plugin:tray|remove_by_id", {{"id", "a"}}), true);
  EXPECT_TRUE(shown(0).removed);
  EXPECT_FALSE(shown(1).removed);
  EXPECT_EQ(ok("plugin:tray|remove_by_id", {{"id", "a"}}), false);
  EXPECT_EQ(ok("plugin:tray|get_by_id", {{"id", "a"}}), json(nullptr));
  EXPECT_EQ(call("plugin:tray|set_title", {{"rid", first[0]}, {"title", "x"}}).error,
            "there is no resource " + first[0].dump());

  ok("plugin:resources|close", {{"rid", second[0]}});
  EXPECT_TRUE(shown(1).removed);
  EXPECT_EQ(ok("plugin:tray|get_by_id", {{"id", second[1]}}), json(nullptr));
  // A removed tray's id is free again.
  ok("plugin:tray|new", {{"options", {{"id", "a"}}}});
  EXPECT_EQ(app->handle().resource_count(), 1u);
}

TEST_F(Trays, BadCallsAreRefusedAndLeaveNothingBehind) {
  json tray = ok("plugin:tray|new", {{"options", {{"id", "taken"}}}})[0];
  json image = ok("plugin:image|new", {{"rgba", {0, 0, 0, 0}}, {"width", 1}, {"height", 1}});
  json item = menu_entry("MenuItem", {{"text", "Open"}});
  json untitled = menu_entry("Submenu", {});
  json holds_untitled = menu_entry("Menu", {{"items", {untitled}}});
  const std::size_t open_before = app->handle().resource_count();

  const std::tuple<std::string, json, std::string> table[] = {
      {"new", {{"options", {{"id", "taken"}}}}, "there is already a tray icon with the id \"taken\""},
      {"new", {{"options", "tray"}}, "the argument \"options\" must be an object"},
      {"new", {{"options", {{"title", 5}}}}, "the argument \"title\" must be a string"},
      {"new", {{"options", {{"icon", item}}}}, "the resource " + item.dump() + " is not an image"},
      {"new", {{"options", {{"menu", item}}}}, "a tray icon's menu must be a Menu or a Submenu"},
      {"new", {{"options", {{"menu", holds_untitled}}}}, "a submenu needs a title"},
      {"new",
       {{"options", {{"menuOnLeftClick", "yes"}}}},
       "the argument \"menuOnLeftClick\" must be true or false"},
      {"set_title", {{"rid", image}, {"title", "x"}}, "the resource " + image.dump() + " is not a tray icon"},
      {"set_title", {{"title", "x"}}, "the argument \"rid\" must be a resource id"},
      {"set_visible", {{"rid", tray}}, "the argument \"visible\" must be true or false"},
      {"set_show_menu_on_left_click",
       {{"rid", tray}, {"onLeft", 1}},
       "the argument \"onLeft\" must be true or false"},
      {"set_icon", {{"rid", tray}, {"icon", 999}}, "there is no resource 999"},
      {"set_icon_with_as_template",
       {{"rid", tray}, {"icon", image}},
       "the argument \"asTemplate\" must be true or false"},
      {"set_icon_as_template",
       {{"rid", tray}, {"asTemplate", true}},
       "template tray icons are not supported on Linux"},
      {"set_temp_dir_path",
       {{"rid", tray}, {"path", "/tmp"}},
       "a folder for tray icon files is not supported on Linux"},
      {"get_by_id", json::object(), "the argument \"id\" must be a string"},
  };
  for (const auto& [operation, args, error] : table)
    EXPECT_EQ(call("plugin:tray|" + operation, args).error, error) << operation << " " << args.dump();
  EXPECT_EQ(app->handle().resource_count(), open_before);
  EXPECT_EQ(backend->status_items.size(), 1u);

  // A desktop without a status area: the page is told so, and no resource stays open.
  backend->fail_status_item = "the desktop has no status-notifier host";
  EXPECT_EQ(call("plugin:tray|new", {{"options", {{"id", "b"}}}}).error,
            "the desktop has no status-notifier host");
  EXPECT_EQ(app->handle().resource_count(), open_before);
  backend->fail_status_item.reset();
  EXPECT_TRUE(call("plugin:tray|new", {{"options", {{"id", "b"}}}}).ok)
      << "the failed call left its id taken";
}

TEST_F(Trays, ClicksAndMenuItemsReachThePage) {
  json wrap = menu_entry("Check", {{"id", "wrap"}, {"text", "Wrap"}, {"checked", false}});
  json menu = menu_entry("Menu", {{"items", {wrap}}});
  json made = ok("plugin:tray|new", {{"options", {{"id", "t"}, {"menu", menu}}}});

  std::vector<json> clicks;
  app->handle().listen(std::string(webshell::detail::PAGE_TRAY_EVENT),
                       [&](const json& p) { clicks.push_back(p); });
  shown(0).clicked({webshell::StatusItemClick::Kind::secondary_activate, 12, 34});
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], (json{{"id", "t"},
                             {"rid", made[0]},
                             {"type", "SecondaryActivate"},
                             {"position", {{"x", 12}, {"y", 34}}}}));

  // Items of the tray's menu are the page's own: chosen, a check item flips and says so.
  std::vector<json> items;
  app->handle().listen(std::string(webshell::detail::PAGE_MENU_EVENT),
                       [&](const json& p) { items.push_back(p); });
  backend->activate("wrap");
  EXPECT_EQ(items, std::vector<json>{"wrap"});
  EXPECT_EQ(ok("plugin:menu|is_checked", {{"rid", wrap}}), true);
  EXPECT_EQ(shown(0).state.menu.at(0).checked, true);
  // The page's later changes to the menu show in the tray.
  ok("plugin:menu|set_text", {{"rid", wrap}, {"text", "Wrap lines"}});
  EXPECT_EQ(shown(0).state.menu.at(0).label, "Wrap lines");

  // Once the tray is gone, its menu and clicks are nothing to the page.
  ok("plugin:tray|remove_by_id", {{"id", "t"}});
  shown(0).clicked({webshell::StatusItemClick::Kind::activate, 0, 0});
  backend->activate("wrap");
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(items.size(), 1u);
}

TEST(StatusIconPixels, RgbaBecomesArgbMostSignificantByteFirst) {
  webshell::Image image{2, 1, {0x11, 0x22, 0x33, 0x44, 0xaa, 0xbb, 0xcc, 0xff}};
  EXPECT_EQ(webshell::argb32_big_endian(image),
            (std::vector<std::uint8_t>{0x44, 0x11, 0x22, 0x33, 0xff, 0xaa, 0xbb, 0xcc}));
}

}  // namespace
