// Images and menus the page makes: resources with ids, called the way a page calls them (a
// bridge message from a local page in the window "main", on the headless backend).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "local_page_call.hpp"
#include "png_fixtures.hpp"
#include "services/menu_commands.hpp"
#include "webshell/app/app.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace {

using nlohmann::json;
using webshell::testing::HeadlessBackend;

using webshell_test::HUGE_CLAIM_PNG;
using webshell_test::RGB_PNG;
using webshell_test::RGBA_PNG;

using Answer = webshell::testing::PageAnswer;

// Each test gets the window "main" with a grant for every command it calls, then works through two
// inherited helpers: ok, used where the command must succeed and its value is wanted, and call,
// used where the answer's error is examined. Resources live in the app rather than in the page, so
// the ids a test holds are plain JSON numbers passed back as "rid".
class PageResources : public webshell::testing::LocalPageTest {
 protected:
  void SetUp() override {
    // Only the part after the "|" is listed here; SetUp adds the plugin prefix. A command tested
    // below must have its name in one of these lists, or its call would be answered with a
    // permission refusal instead of the result under test.
    const char* image_ops[] = {"new", "from_bytes", "from_path", "rgba", "size"};
    const char* menu_ops[] = {"append",
                              "create_default",
                              "get",
                              "insert",
                              "is_checked",
                              "is_enabled",
                              "items",
                              "new",
                              "popup",
                              "prepend",
                              "remove",
                              "remove_at",
                              "set_accelerator",
                              "set_as_app_menu",
                              "set_as_help_menu_for_nsapp",
                              "set_as_window_menu",
                              "set_as_windows_menu_for_nsapp",
                              "set_checked",
                              "set_enabled",
                              "set_icon",
                              "set_text",
                              "text"};
    // Closing belongs to neither images nor menus, so it is granted by its full name before the
    // two lists are added.
    std::vector<std::string> commands{"plugin:resources|close"};
    for (const char* op : image_ops) commands.push_back(std::string("plugin:image|") + op);
    for (const char* op : menu_ops) commands.push_back(std::string("plugin:menu|") + op);
    open_main_window(commands);
  }

  // A new menu entry's resource id.
  json make(const std::string& kind, const json& options = json::object()) {
    // The command answers with an array whose first element is the new id, hence the [0]. Without
    // options an empty object is sent, which leaves every property at its default.
    return ok("plugin:menu|new", {{"kind", kind}, {"options", options}})[0];
  }

  // Counts resources of all kinds together, so a test can tell that a refused call left nothing
  // behind or that each id handed out was closed.
  std::size_t open_resources() const { return app->handle().resource_count(); }
};

TEST_F(PageResources, ImagesFromPixelsAndFromEncodedFiles) {
  // Three pixels in one row at four bytes each (red, green, blue, alpha) make the twelve values; a
  // different length would not fit a 3 x 1 image.
  const std::vector<int> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  json made = ok("plugin:image|new", {{"rgba", pixels}, {"width", 3}, {"height", 1}});
  // The expected object stands in parentheses because the macro would otherwise take the commas
  // between its braces as argument separators.
  EXPECT_EQ(ok("plugin:image|size", {{"rid", made}}), (json{{"width", 3}, {"height", 1}}));
  EXPECT_EQ(ok("plugin:image|rgba", {{"rid", made}}), json(pixels));

  json png = ok("plugin:image|from_bytes", {{"bytes", RGBA_PNG}});
  EXPECT_EQ(ok("plugin:image|size", {{"rid", png}}), (json{{"width", 2}, {"height", 1}}));
  // Two pixels: opaque red, then blue at alpha 128. The half-transparent value must come back as
  // stored, not multiplied into the colour.
  EXPECT_EQ(ok("plugin:image|rgba", {{"rid", png}}), (json{255, 0, 0, 255, 0, 0, 255, 128}));

  // A picture without alpha comes out opaque, from a file as from bytes.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("page-image-" + std::to_string(::getpid()) + ".png");
  {
    // The inner block closes the stream, so all bytes are flushed to disk before the page asks for
    // the file.
    std::ofstream out(file, std::ios::binary);
    for (int b : RGB_PNG) out.put(static_cast<char>(b));
  }
  json from_file = ok("plugin:image|from_path", {{"path", file.string()}});
  // The file goes away before the pixels are asked for, so the next answer can come only from the
  // image already held as a resource.
  std::filesystem::remove(file);
  EXPECT_EQ(ok("plugin:image|rgba", {{"rid", from_file}}), (json{0, 255, 0, 255, 255, 255, 255, 255}));
  // One image each from new, from_bytes and from_path. Asking for size or pixels makes no further
  // resource.
  EXPECT_EQ(open_resources(), 3u);
}

// Every kind of path a page might name: each is answered promptly, from the reader's thread,
// and only a regular file of bounded size is read at all.
TEST_F(PageResources, ImageFilesAreReadAwayFromTheCallerAndOnlyRegularOnesOfBoundedSize) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("page-image-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "pipe").string();
  // Nobody ever writes to this pipe, so a reader that simply opened it would block for good. The
  // test stops here if it cannot be made, as the first row depends on it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = (dir / "large.png").string();
  std::ofstream(large).close();
  // One byte over the bound: 16 * 1024 * 1024 is 16777216, and the file is 16777217 bytes long.
  // Resizing sets the length without the test writing that much data.
  std::filesystem::resize_file(large, 16 * 1024 * 1024 + 1);
  const std::string good = (dir / "good.png").string();
  {
    std::ofstream out(good, std::ios::binary);
    for (int b : RGB_PNG) out.put(static_cast<char>(b));
  }
  const std::string missing = (dir / "missing.png").string();

  // Each row pairs a path with the exact error expected, and an empty error means the image must
  // load. The paths are a pipe, a device, a directory, an oversized file, a missing file and a
  // good one.
  const std::pair<std::string, std::string> table[] = {
      {fifo, "cannot read the image file " + fifo + ": it is not a regular file"},
      {"/dev/zero", "cannot read the image file /dev/zero: it is not a regular file"},
      {dir.string(), "cannot read the image file " + dir.string() + ": it is not a regular file"},
      {large, "cannot read the image file " + large + ": it is larger than 16 MiB"},
      {missing, "cannot read the image file " + missing + ": No such file or directory"},
      {good, ""},
  };
  for (const auto& [path, error] : table) {
    auto slot = webshell::testing::send_from_local_page(*backend, "plugin:image|from_path", {{"path", path}});
    // The call came back to the caller before the file was touched.
    EXPECT_FALSE(*slot) << path;
    // Waits for this row's answer before the next is sent, so a path that hangs the reader is
    // reported under its own name.
    Answer a = webshell::testing::wait_for_answer(*backend, slot, path);
    EXPECT_EQ(a.ok, error.empty()) << path << ": " << a.error;
    EXPECT_EQ(a.error, error);
    if (a.ok) {
      EXPECT_EQ(ok("plugin:image|rgba", {{"rid", a.value}}), (json{0, 255, 0, 255, 255, 255, 255, 255}));
    }
  }
  std::filesystem::remove_all(dir);
  // Of the six paths only the good one made an image; the five refusals left no resource.
  EXPECT_EQ(open_resources(), 1u);
}

TEST_F(PageResources, BadImagesAreRefusedAndMakeNoResource) {
  // In order: three values where 1 x 1 needs four, a value above 255, an image of no size, a
  // negative value, bytes that are no picture, a PNG cut off after 40 bytes, a path that does not
  // exist, and an id that was never given out.
  const std::pair<std::string, json> table[] = {
      {"plugin:image|new", {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}},
      {"plugin:image|new", {{"rgba", {1, 2, 3, 256}}, {"width", 1}, {"height", 1}}},
      {"plugin:image|new", {{"rgba", json::array()}, {"width", 0}, {"height", 0}}},
      {"plugin:image|new", {{"rgba", {1, 2, 3, -4}}, {"width", 1}, {"height", 1}}},
      {"plugin:image|from_bytes", {{"bytes", {1, 2, 3}}}},
      {"plugin:image|from_bytes", {{"bytes", std::vector<int>(RGBA_PNG.begin(), RGBA_PNG.begin() + 40)}}},
      {"plugin:image|from_path", {{"path", "/nonexistent/picture.png"}}},
      {"plugin:image|size", {{"rid", 99}}},
  };
  for (const auto& [command, args] : table) {
    Answer a = call(command, args);
    EXPECT_FALSE(a.ok) << command << " " << args.dump();
    EXPECT_FALSE(a.error.empty());
  }
  EXPECT_EQ(open_resources(), 0u);
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // beginning of the message and leaves the decoder's own wording after it free.
  EXPECT_EQ(
      call("plugin:image|from_bytes", {{"bytes", {1, 2, 3}}}).error.rfind("the image cannot be decoded", 0),
      0u);
  // Refused from the header: nothing is made room for or decoded.
  EXPECT_EQ(call("plugin:image|from_bytes", {{"bytes", HUGE_CLAIM_PNG}}).error,
            "the image is too large to decode: 60000 x 60000 pixels (at most 16777216)");
  // The claim of 60000 x 60000 is 3600000000 pixels against a limit of 16777216, which is 4096 x
  // 4096. It too leaves no resource.
  EXPECT_EQ(open_resources(), 0u);
}

TEST_F(PageResources, ClosingReleasesOnceAndIdsAreNeverReused) {
  json first = ok("plugin:image|new", {{"rgba", {0, 0, 0, 0}}, {"width", 1}, {"height", 1}});
  ok("plugin:resources|close", {{"rid", first}});
  // A second close is an error naming the id, not a silent success, so a page learns that it
  // released something twice. Any other command given the closed id answers the same way.
  EXPECT_EQ(call("plugin:resources|close", {{"rid", first}}).error, "there is no resource " + first.dump());
  EXPECT_EQ(call("plugin:image|size", {{"rid", first}}).error, "there is no resource " + first.dump());
  // The string "1" is refused for its type; it is not converted to a number and looked up.
  EXPECT_EQ(call("plugin:resources|close", {{"rid", "1"}}).error,
            "the argument \"rid\" must be a resource id");
  json second = ok("plugin:image|new", {{"rgba", {0, 0, 0, 0}}, {"width", 1}, {"height", 1}});
  // The two images are identical, yet the ids differ. If a closed id were given out again, a page
  // still holding the old one would act on a resource it does not know.
  EXPECT_NE(second, first);
  // An id of one kind is not taken for another.
  EXPECT_EQ(call("plugin:menu|text", {{"rid", second}}).error,
            "the resource " + second.dump() + " is not a menu or menu item");
}

TEST_F(PageResources, MenusHoldItemsInOrderAndAnswerForThem) {
  // The menu is built from the inside out: containers name their entries by id, so the entries
  // must exist first.
  json open = make("MenuItem", {{"id", "open"}, {"text", "Open"}, {"accelerator", "CmdOrCtrl+O"}});
  json wrap = make("Check", {{"id", "wrap"}, {"text", "Wrap"}, {"checked", true}});
  json quit = make("Predefined", {{"item", "Quit"}});
  json file = make("Submenu", {{"id", "file"}, {"text", "File"}, {"items", {open, quit}}});
  json menu = make("Menu");
  ok("plugin:menu|append", {{"rid", menu}, {"items", {file}}});
  // The submenu holds open and quit at this point; position 1 puts wrap between them, giving open,
  // wrap, quit.
  ok("plugin:menu|insert", {{"rid", file}, {"items", {wrap}}, {"position", 1}});

  json items = ok("plugin:menu|items", {{"rid", file}});
  ASSERT_EQ(items.size(), 3u);
  // Comparing the whole object shows that a listing gives back the id the page already has instead
  // of making a second one for the same entry.
  EXPECT_EQ(items[0], (json{{"rid", open}, {"kind", "MenuItem"}, {"id", "open"}}));
  EXPECT_EQ(items[1]["id"], "wrap");
  EXPECT_EQ(items[2]["kind"], "Predefined");
  // The search goes into submenus: wrap sits in file, and only file is directly in menu. An id
  // found nowhere is answered with null, not with an error.
  EXPECT_EQ(ok("plugin:menu|get", {{"rid", menu}, {"id", "wrap"}})["rid"], wrap);
  EXPECT_EQ(ok("plugin:menu|get", {{"rid", menu}, {"id", "nothing"}}), json(nullptr));

  // No text was given for this entry, so the shell supplied it.
  EXPECT_EQ(ok("plugin:menu|text", {{"rid", quit}}), "Quit Sample");
  ok("plugin:menu|set_text", {{"rid", open}, {"text", "Open…"}});
  EXPECT_EQ(ok("plugin:menu|text", {{"rid", open}}), "Open…");
  ok("plugin:menu|set_enabled", {{"rid", open}, {"enabled", false}});
  EXPECT_EQ(ok("plugin:menu|is_enabled", {{"rid", open}}), false);
  EXPECT_EQ(ok("plugin:menu|is_checked", {{"rid", wrap}}), true);
  ok("plugin:menu|set_checked", {{"rid", wrap}, {"checked", false}});
  EXPECT_EQ(ok("plugin:menu|is_checked", {{"rid", wrap}}), false);

  // Taking an entry out answers with that entry, here open from the front, which leaves wrap and
  // quit. Position 9 lies past the end, so it takes out nothing and answers null.
  EXPECT_EQ(ok("plugin:menu|remove_at", {{"rid", file}, {"position", 0}})["id"], "open");
  EXPECT_EQ(ok("plugin:menu|remove_at", {{"rid", file}, {"position", 9}}), json(nullptr));
  // Leaving a menu does not close the entry's resource: the same quit id goes back in at the front
  // in the next call, for the final order quit, wrap.
  ok("plugin:menu|remove", {{"rid", file}, {"item", quit}});
  ok("plugin:menu|prepend", {{"rid", file}, {"items", {quit}}});
  items = ok("plugin:menu|items", {{"rid", file}});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["rid"], quit);
  EXPECT_EQ(items[1]["rid"], wrap);
}

TEST_F(PageResources, WhatAMenuCannotBeIsRefused) {
  json item = make("MenuItem", {{"text", "Plain"}});
  json sub = make("Submenu", {{"text", "Sub"}});
  // From here inner holds sub, which the rows below need to try the indirect cycle of putting
  // inner into sub.
  json inner = make("Submenu", {{"text", "Inner"}, {"items", {sub}}});
  json menu = make("Menu");
  // Each row holds a two-element array, the command and its arguments, and the exact error. The
  // two rows for the nsapp commands expect the text given on Linux.
  const std::pair<json, std::string> table[] = {
      {{"plugin:menu|is_checked", {{"rid", item}}}, "a MenuItem has no check mark"},
      {{"plugin:menu|text", {{"rid", menu}}}, "a Menu has no text"},
      {{"plugin:menu|set_icon", {{"rid", item}, {"icon", nullptr}}}, "a MenuItem has no icon"},
      {{"plugin:menu|append", {{"rid", item}, {"items", {sub}}}}, "a MenuItem holds no items"},
      {{"plugin:menu|append", {{"rid", sub}, {"items", {menu}}}},
       "a Menu cannot go inside another; use a Submenu"},
      // Into itself, or into something it holds: either would nest without end.
      {{"plugin:menu|append", {{"rid", sub}, {"items", {sub}}}}, "a menu cannot hold itself"},
      {{"plugin:menu|append", {{"rid", sub}, {"items", {inner}}}}, "a menu cannot hold itself"},
      {{"plugin:menu|remove", {{"rid", sub}, {"item", item}}}, "the item is not in this menu"},
      {{"plugin:menu|new", {{"kind", "Slider"}}}, "there is no menu kind \"Slider\""},
      {{"plugin:menu|new", {{"kind", "Predefined"}, {"options", {{"item", "Print"}}}}},
       "there is no predefined menu item \"Print\""},
      {{"plugin:menu|new", {{"kind", "MenuItem"}, {"options", {{"accelerator", "Hyper+K"}}}}},
       "accelerator \"Hyper+K\": unknown modifier \"Hyper\""},
      {{"plugin:menu|set_as_app_menu", {{"rid", sub}}}, "only a Menu can be installed"},
      {{"plugin:menu|set_as_help_menu_for_nsapp", {{"rid", menu}}},
       "menu.set_as_help_menu_for_nsapp is not supported on Linux"},
      {{"plugin:menu|set_as_windows_menu_for_nsapp", {{"rid", menu}}},
       "menu.set_as_windows_menu_for_nsapp is not supported on Linux"},
  };
  for (const auto& [c, error] : table) EXPECT_EQ(call(c[0], c[1]).error, error) << c.dump();
  // Several rows tried to append to sub. It is still empty, so a refused append changes nothing.
  EXPECT_EQ(ok("plugin:menu|items", {{"rid", sub}}), json::array());
}

// A page once made each submenu hold the one before twice, and 41 of them took every walk
// over the menu (drawing it, finding an item) beyond any end. An entry is in one menu at a
// time, so menus are trees, and trees too deep or too large are refused.
TEST_F(PageResources, MenusAreTreesOfBoundedDepthAndSize) {
  json prev = make("MenuItem", {{"text", "Leaf"}});
  // The repeat is found within a single list of items. The refusal leaves the leaf free, as the
  // loop below puts it into the first submenu.
  EXPECT_EQ(call("plugin:menu|new",
                 {{"kind", "Submenu"}, {"options", {{"text", "Twice"}, {"items", {prev, prev}}}}})
                .error,
            "an item cannot go into a menu twice");
  std::size_t made = 0;
  json bottom;
  Answer refused;
  // Each round wraps the previous entry in a new submenu, so the tree grows upwards. Sixteen
  // rounds succeed and the seventeenth is refused, which ends the loop long before its own limit
  // of 41.
  for (int level = 0; level < 41; ++level) {
    Answer a =
        call("plugin:menu|new", {{"kind", "Submenu"}, {"options", {{"text", "Level"}, {"items", {prev}}}}});
    if (!a.ok) {
      refused = a;
      break;
    }
    prev = a.value[0];
    // Keeps the first submenu made, the innermost one, which holds the leaf and has fifteen others
    // above it.
    if (made++ == 0) bottom = prev;
  }
  EXPECT_EQ(made, 16u);
  EXPECT_EQ(refused.error, "menus cannot nest more than 16 deep");
  // Searching for an id that is not there has to visit the whole sixteen-level tree, and it still
  // comes to an end.
  EXPECT_EQ(ok("plugin:menu|get", {{"rid", prev}, {"id", "nothing"}}), json(nullptr));
  // At the bottom of a deep menu, a shallow submenu reaches the bound too.
  json shallow = make("Submenu", {{"text", "Shallow"}, {"items", {make("MenuItem")}}});
  // The bottom submenu is the sixteenth level, so shallow would be the seventeenth. Looking only
  // at what hangs below the target would miss this; the levels above it have to be counted too.
  EXPECT_EQ(call("plugin:menu|append", {{"rid", bottom}, {"items", {shallow}}}).error,
            "menus cannot nest more than 16 deep");

  // Put into a second menu, an item leaves the first; moved within one, it keeps one place.
  json a = make("MenuItem", {{"id", "a"}}), b = make("MenuItem", {{"id", "b"}}),
       c = make("MenuItem", {{"id", "c"}});
  json first = make("Submenu", {{"text", "First"}, {"items", {a, b, c}}});
  json second = make("Submenu", {{"text", "Second"}});
  // Taking b leaves a and c in the first submenu. Appending a, which is already there, then moves
  // it to the end, for the order c, a.
  ok("plugin:menu|append", {{"rid", second}, {"items", {b}}});
  ok("plugin:menu|append", {{"rid", first}, {"items", {a}}});
  auto ids = [&](const json& rid) {
    std::vector<std::string> all;
    for (const json& item : ok("plugin:menu|items", {{"rid", rid}})) all.push_back(item["id"]);
    return all;
  };
  EXPECT_EQ(ids(first), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(ids(second), (std::vector<std::string>{"b"}));
  // The move gave b to the second submenu, so the first no longer has it to remove.
  EXPECT_EQ(call("plugin:menu|remove", {{"rid", first}, {"item", b}}).error, "the item is not in this menu");

  // Entries at every level count against one top menu.
  std::vector<json> many;
  // With the submenu that holds them, 999 items make exactly 1000 entries, the most a menu may
  // have.
  for (std::size_t i = 0; i < 999; ++i) many.push_back(make("MenuItem"));
  json full = make("Submenu", {{"text", "Full"}, {"items", many}});
  json top = make("Menu");
  // The submenu, its 999 items and a come to 1001. The list is refused as a whole: the submenu
  // alone would have fitted, but the top menu stays empty.
  EXPECT_EQ(call("plugin:menu|append", {{"rid", top}, {"items", {full, a}}}).error,
            "a menu cannot hold more than 1000 entries in all");
  EXPECT_EQ(ok("plugin:menu|items", {{"rid", top}}), json::array());
  ok("plugin:menu|append", {{"rid", top}, {"items", {full}}});
  // The addition is made to the nested submenu, yet it is the total under the top menu that would
  // pass 1000.
  EXPECT_EQ(call("plugin:menu|append", {{"rid", full}, {"items", {a}}}).error,
            "a menu cannot hold more than 1000 entries in all");
  // Moving an entry within the full menu adds nothing to it.
  ok("plugin:menu|prepend", {{"rid", full}, {"items", {many.back()}}});
}

TEST_F(PageResources, AnInstalledMenuFollowsChangesAndItsItemsReachThePage) {
  json wrap = make("Check", {{"id", "wrap"}, {"text", "Wrap"}});
  json view = make("Submenu", {{"text", "View"}, {"items", {wrap}}});
  json menu = make("Menu", {{"items", {view}}});
  ok("plugin:menu|set_as_app_menu", {{"rid", menu}});
  ASSERT_TRUE(backend->menu);
  // This reference is used only until the next change to the menu. Later checks start again from
  // backend->menu, since a change may install a new menu value and leave the reference dangling.
  const webshell::MenuItem& installed = backend->menu->submenus.at(0).items.at(0);
  EXPECT_EQ(installed.id, "wrap");
  EXPECT_EQ(installed.checked, false);

  // The page changes only the entry, two levels down, and does not install the menu again; the new
  // label must reach the backend by itself.
  ok("plugin:menu|set_text", {{"rid", wrap}, {"text", "Wrap lines"}});
  EXPECT_EQ(backend->menu->submenus.at(0).items.at(0).label, "Wrap lines");

  std::vector<json> heard;
  // The event carries just the id of the activated entry. The listener writes into heard by
  // reference, so heard must live as long as activations can happen.
  app->handle().listen(std::string(webshell::detail::PAGE_MENU_EVENT),
                       [&](const json& p) { heard.push_back(p); });
  // Activating a check entry also flips its mark, from false to true, both in the page's resource
  // and in the installed menu.
  backend->activate("wrap");
  EXPECT_EQ(heard, std::vector<json>{"wrap"});
  EXPECT_EQ(ok("plugin:menu|is_checked", {{"rid", wrap}}), true);
  EXPECT_EQ(backend->menu->submenus.at(0).items.at(0).checked, true);

  // Once the program installs its own menu, the page's changes no longer replace it.
  webshell::Menu own{
      {webshell::submenu("App", {webshell::predefined_item(webshell::MenuRole::quit)}).value()}};
  ASSERT_TRUE(app->handle().set_menu(own).ok());
  // The page's entry can still be changed without error, but its menu is no longer the installed
  // one, so the program's menu stays as it was.
  ok("plugin:menu|set_text", {{"rid", wrap}, {"text", "Wrap again"}});
  EXPECT_EQ(backend->menu, own);
  // The program's menu has no entry "wrap", so the activation is not reported to the page and the
  // count stays at one.
  backend->activate("wrap");
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(PageResources, DefaultMenuWindowMenuAndPopup) {
  json menu = ok("plugin:menu|create_default")[0];
  ok("plugin:menu|set_as_window_menu", {{"rid", menu}});
  ASSERT_TRUE(backend->menu);
  ASSERT_EQ(backend->menu->submenus.size(), 3u);
  EXPECT_EQ(backend->menu->submenus[0].label, "Sample");
  // A label that matches no window is refused by name; the call does not fall back to the calling
  // window.
  EXPECT_EQ(call("plugin:menu|set_as_window_menu", {{"rid", menu}, {"window", "elsewhere"}}).error,
            "there is no window labelled \"elsewhere\"");

  json item = make("MenuItem", {{"id", "copy-link"}, {"text", "Copy Link"}});
  json context = make("Menu", {{"items", {item}}});
  ok("plugin:menu|popup", {{"rid", context}, {"at", {{"x", 10}, {"y", 20}}}});
  // The headless window records each popup as its items and its position instead of showing it.
  ASSERT_EQ(backend->windows[0]->popups.size(), 1u);
  const auto& [items, at] = backend->windows[0]->popups[0];
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "Copy Link");
  EXPECT_EQ(at, (webshell::Position{10, 20}));

  // A point outside the web view goes to its nearest edge, before the toolkit sees it.
  const webshell::Size view = backend->windows[0]->options.inner_size;
  // The last point inside is the size minus one, so x equal to the width is already outside. A
  // negative coordinate becomes 0. The rows with the extreme 32-bit values would expose arithmetic
  // that overflows while clamping.
  const struct {
    json at;
    webshell::Position shown;
  } outside[] = {
      {{{"x", 1'000'000'000}, {"y", -1'000'000'000}}, {view.width - 1, 0}},
      {{{"x", INT32_MIN}, {"y", INT32_MAX}}, {0, view.height - 1}},
      {{{"x", view.width}, {"y", view.height}}, {view.width - 1, view.height - 1}},
  };
  for (const auto& point : outside) {
    ok("plugin:menu|popup", {{"rid", context}, {"at", point.at}});
    // Popups pile up in the record, so the latest one is at the back.
    EXPECT_EQ(backend->windows[0]->popups.back().second, point.shown) << point.at;
  }

  std::vector<json> heard;
  app->handle().listen(std::string(webshell::detail::PAGE_MENU_EVENT),
                       [&](const json& p) { heard.push_back(p); });
  // The default menu is the installed one, and this entry exists only in the context menu. Its
  // activation still reaches the page through the same event.
  backend->activate("copy-link");
  EXPECT_EQ(heard, std::vector<json>{"copy-link"});
}

TEST_F(PageResources, ThousandsMadeAndClosedLeaveNothingOpen) {
  // The second round starts from the state the first one left, and the count is checked after
  // each.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 1000; ++i) {
      json icon = ok("plugin:image|new", {{"rgba", std::vector<int>(16, 7)}, {"width", 2}, {"height", 2}});
      json item = make("Icon", {{"text", "Item"}, {"icon", icon}});
      json sub = make("Submenu", {{"text", "Sub"}, {"items", {item}}});
      json menu = make("Menu", {{"items", {sub}}});
      // Ids handed out for items found inside menus are the page's to close too.
      json listed = ok("plugin:menu|items", {{"rid", menu}})[0]["rid"];
      EXPECT_EQ(listed, sub);
      // The icon is closed before the item that shows it, and the entries before the menus that
      // hold them. Each close must succeed, so parents may not rely on the page keeping its ids
      // for the children open.
      for (const json& rid : {icon, item, sub, menu}) ok("plugin:resources|close", {{"rid", rid}});
      json defaults = ok("plugin:menu|create_default")[0];
      // The page did not make these entries itself; it gets their ids from the listing. They stay
      // valid after the menu's own id is closed, so each needs a close of its own.
      json again = ok("plugin:menu|items", {{"rid", defaults}});
      ok("plugin:resources|close", {{"rid", defaults}});
      for (const json& d : again) ok("plugin:resources|close", {{"rid", d["rid"]}});
    }
    EXPECT_EQ(open_resources(), 0u) << "after round " << round;
  }
}

}  // namespace
