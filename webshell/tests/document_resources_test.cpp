// What one document of a page made, and how much it may make: the objects it holds
// (images, menus, tray icons) go when the document does, and the table of them has a
// bound. Called the way pages call them, on the headless backend.
#include <gtest/gtest.h>

#include <string>

#include "local_page_call.hpp"
#include "webshell/app/app.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace {

using nlohmann::json;
using webshell::testing::PageAnswer;

// The table's bound, as pages meet it.
constexpr std::size_t BOUND = 10'000;

class DocumentResources : public webshell::testing::LocalPageTest {
 protected:
  void SetUp() override {
    open_main_window({"plugin:resources|close", "plugin:image|new", "plugin:menu|new", "plugin:menu|set_text",
                      "plugin:tray|new", "plugin:tray|get_by_id", "plugin:tray|set_title",
                      "plugin:tray|set_tooltip", "plugin:event|listen", "plugin:app|register_listener",
                      "plugin:menu|set_as_app_menu"});
  }

  // Reports `token` as the document now shown in "main", as the bridge's private world does
  // when a document starts (a navigation or a reload gives a new one).
  void show_document(const std::string& token) {
    ASSERT_TRUE(backend->host()
                    .bridge_document(backend->windows.at(0),
                                     webshell::detail::bridge_document_text(token, "webshell://localhost/"))
                    .ok());
  }

  // A call from the document `token`, which must be the one shown.
  PageAnswer call_from(const std::string& token, const std::string& command, const json& args) {
    std::optional<std::string> text;
    backend->host().bridge_message(backend->windows.at(0),
                                   webshell::detail::bridge_message_text(
                                       token, json{{"id", 1}, {"cmd", command}, {"args", args}}.dump()),
                                   [&](webshell::Answered, std::string reply) { text = std::move(reply); });
    if (!text) return {};
    const json reply = json::parse(*text);
    return {reply["ok"].get<bool>(), reply.value("value", json()), reply.value("error", "")};
  }

  // An image, a menu holding an item, and a tray icon with that menu, made by `token`.
  void make_everything(const std::string& token) {
    const json image =
        call_from(token, "plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}).value;
    const json item =
        call_from(token, "plugin:menu|new", {{"kind", "MenuItem"}, {"options", {{"text", "Open"}}}}).value[0];
    const json menu =
        call_from(token, "plugin:menu|new", {{"kind", "Menu"}, {"options", {{"items", {item}}}}}).value[0];
    ASSERT_TRUE(call_from(token, "plugin:tray|new",
                          {{"options", {{"id", "t-" + token}, {"icon", image}, {"menu", menu}}}})
                    .ok);
  }

  std::size_t open_resources() const { return app->handle().resource_count(); }

  const std::string first = std::string(32, 'a');
  const std::string second = std::string(32, 'b');
};

TEST_F(DocumentResources, ADocumentsObjectsGoWhenAnotherReplacesIt) {
  show_document(first);
  make_everything(first);
  ASSERT_EQ(open_resources(), 4u);
  ASSERT_EQ(backend->status_items.size(), 1u);

  // The same document reported again (the bridge's world starting over in it) keeps them.
  show_document(first);
  EXPECT_EQ(open_resources(), 4u);
  EXPECT_FALSE(backend->status_items[0]->removed);

  // A navigation or a reload: the new document starts with nothing, the tray leaves the
  // status area, and the old document's ids are free for no one.
  show_document(second);
  EXPECT_EQ(open_resources(), 0u);
  EXPECT_TRUE(backend->status_items[0]->removed);
  EXPECT_EQ(call_from(second, "plugin:tray|get_by_id", {{"id", "t-" + first}}).value, json(nullptr));

  make_everything(second);
  EXPECT_EQ(open_resources(), 4u);
  EXPECT_FALSE(backend->status_items[1]->removed);
}

TEST_F(DocumentResources, AMenuThePageInstalledGivesWayToTheProgramsWhenTheDocumentGoes) {
  const webshell::Menu program{
      {webshell::submenu("App", {webshell::custom_item("settings", "Settings", true, std::nullopt).value()})
           .value()}};
  ASSERT_TRUE(app->handle().set_menu(program).ok());
  show_document(first);
  const json page =
      call_from(first, "plugin:menu|new", {{"kind", "Submenu"}, {"options", {{"text", "Page"}}}}).value[0];
  const json menu =
      call_from(first, "plugin:menu|new", {{"kind", "Menu"}, {"options", {{"items", {page}}}}}).value[0];
  ASSERT_TRUE(call_from(first, "plugin:menu|set_as_app_menu", {{"rid", menu}}).ok);
  ASSERT_EQ(backend->menu->submenus.at(0).label, "Page");

  // The same document reported again keeps its menu; the next one finds the program's.
  show_document(first);
  EXPECT_EQ(backend->menu->submenus.at(0).label, "Page");
  show_document(second);
  EXPECT_EQ(backend->menu, program);
}

TEST_F(DocumentResources, ClosingTheWindowReleasesWhatItsDocumentMade) {
  show_document(first);
  make_everything(first);
  ASSERT_TRUE(backend->windows.at(0)->request_close().ok());
  EXPECT_EQ(open_resources(), 0u);
  EXPECT_TRUE(backend->status_items.at(0)->removed);
}

TEST_F(DocumentResources, ListenersOfAReplacedDocumentHearNothing) {
  show_document(first);
  ASSERT_TRUE(call_from(first, "plugin:event|listen", {{"event", "news"}, {"handler", 7}}).ok);
  show_document(second);
  auto& scripts = backend->windows.at(0)->bridge_scripts;
  scripts.clear();
  app->handle().emit("news", "hello");
  EXPECT_TRUE(scripts.empty()) << "the old document's listener was kept: " << scripts.front();
}

TEST_F(DocumentResources, MakingPastTheBoundIsRefusedUntilSomethingCloses) {
  show_document(first);
  for (std::size_t i = 0; i < BOUND; ++i)
    ASSERT_TRUE(
        call_from(first, "plugin:image|new", {{"rgba", {0, 0, 0, 0}}, {"width", 1}, {"height", 1}}).ok)
        << i;
  const std::string refusal =
      "the page has 10000 objects open (images, menus, menu items and tray icons), as many as it may "
      "have: close some with plugin:resources|close first";
  const struct {
    const char* command;
    json args;
  } makers[] = {
      {"plugin:image|new", {{"rgba", {0, 0, 0, 0}}, {"width", 1}, {"height", 1}}},
      {"plugin:menu|new", {{"kind", "Menu"}}},
      {"plugin:tray|new", json::object()},
  };
  for (const auto& maker : makers) {
    const PageAnswer answer = call_from(first, maker.command, maker.args);
    EXPECT_FALSE(answer.ok) << maker.command;
    EXPECT_EQ(answer.error, refusal) << maker.command;
  }
  EXPECT_EQ(open_resources(), BOUND);
  EXPECT_TRUE(backend->status_items.empty());

  ASSERT_TRUE(call_from(first, "plugin:resources|close", {{"rid", 1}}).ok);
  EXPECT_TRUE(call_from(first, "plugin:menu|new", {{"kind", "Menu"}}).ok);
  EXPECT_EQ(open_resources(), BOUND);
}

TEST_F(DocumentResources, TrayIconsPastTheirBoundAreRefused) {
  show_document(first);
  constexpr std::size_t TRAYS = 32;
  for (std::size_t i = 0; i < TRAYS; ++i)
    ASSERT_TRUE(call_from(first, "plugin:tray|new", json::object()).ok) << i;
  const PageAnswer refused = call_from(first, "plugin:tray|new", json::object());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "the page has 32 tray icons, as many as it may have: remove one first");
  EXPECT_EQ(backend->status_items.size(), TRAYS);
  EXPECT_EQ(open_resources(), TRAYS);

  ASSERT_TRUE(call_from(first, "plugin:resources|close", {{"rid", 1}}).ok);
  EXPECT_TRUE(call_from(first, "plugin:tray|new", json::object()).ok);
}

// `args` with each member whose value is TEXT given `text` instead.
constexpr const char* TEXT = "<text>";
json filled(json args, const std::string& text) {
  for (json& value : args) {
    if (value == TEXT) value = text;
    if (value.is_object()) value = filled(value, text);
  }
  return args;
}

TEST_F(DocumentResources, TextsThePageMakesTheShellKeepAreBoundedInLength) {
  show_document(first);
  const json item = call_from(first, "plugin:menu|new", {{"kind", "MenuItem"}}).value[0];
  const json tray = call_from(first, "plugin:tray|new", json::object()).value[0];
  constexpr std::size_t NAME = 256;
  constexpr std::size_t LABEL = 4096;
  const struct {
    const char* command;
    json args;
    const char* argument;  // what a text past `bound` is refused for
    std::size_t bound;
  } cases[] = {
      {"plugin:event|listen", {{"event", TEXT}, {"handler", 1}}, "event", NAME},
      {"plugin:event|listen", {{"event", "e"}, {"target", TEXT}, {"handler", 2}}, "target", NAME},
      {"plugin:app|register_listener", {{"event", TEXT}, {"handler", 3}}, "event", NAME},
      {"plugin:menu|new", {{"kind", "MenuItem"}, {"options", {{"id", TEXT}}}}, "id", NAME},
      {"plugin:menu|new", {{"kind", "Check"}, {"options", {{"text", TEXT}}}}, "text", LABEL},
      {"plugin:menu|set_text", {{"rid", item}, {"text", TEXT}}, "text", LABEL},
      {"plugin:tray|new", {{"options", {{"id", TEXT}}}}, "id", NAME},
      {"plugin:tray|new", {{"options", {{"title", TEXT}}}}, "title", LABEL},
      {"plugin:tray|new", {{"options", {{"tooltip", TEXT}}}}, "tooltip", LABEL},
      {"plugin:tray|set_title", {{"rid", tray}, {"title", TEXT}}, "title", LABEL},
      {"plugin:tray|set_tooltip", {{"rid", tray}, {"tooltip", TEXT}}, "tooltip", LABEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.argument);
    // Bytes are counted, not characters.
    const std::string longest = std::string(c.bound - 2, 'a') + "\xC3\xA9";
    const PageAnswer kept = call_from(first, c.command, filled(c.args, longest));
    EXPECT_TRUE(kept.ok) << kept.error;
    const std::size_t open = open_resources();
    const PageAnswer refused = call_from(first, c.command, filled(c.args, longest + "a"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "the argument \"" + std::string(c.argument) + "\" must be at most " +
                                 std::to_string(c.bound) + " bytes long");
    EXPECT_EQ(open_resources(), open) << "a refused call made an object";
  }
  EXPECT_EQ(backend->status_items.size(), 4u) << "a refused tray icon reached the status area";
}

}  // namespace
