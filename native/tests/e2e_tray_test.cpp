// Tray icons from a real page in the real engine, shown in a small status area of the test's
// own (support/status_watcher.py) on the private session bus.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

#include "support/bus_service.hpp"
#include "support/page_test.hpp"

namespace orvantis::testing {
namespace {

// Makes a tray icon with a menu; a click on it hides it and then removes it.
constexpr TestPage TEST_PAGE{.title = "tray", .body = R"html(
<script>
addEventListener('load', async () => {
  const w = window.webshell;
  try {
    await w.tray.onEvent(async (event) => {
      report('click', event);
      await w.tray.setVisible(event.rid, false);
      report('removed', await w.tray.removeById(event.id));
    });
    const icon = await w.image.new([255, 0, 0, 255, 0, 0, 255, 128], 2, 1);
    const [item] = await w.menu.new('MenuItem', {id: 'open', text: 'Open_Orders'});
    const [menu] = await w.menu.new('Menu', {items: [item]});
    report('made', await w.tray.new({id: 'orders', icon, menu, title: 'Orders', tooltip: '3 new',
                                     menuOnLeftClick: false}));
  } catch (e) {
    report('made', {error: String(e)});
  }
});
</script>
)html"};

// The tests of `Page`, with the tests' own status area on the bus before the program starts.
template <const TestPage& Page>
class WithStatusArea : public PageTestOf<Page> {
 protected:
  void SetUp() override { ASSERT_TRUE(status_area.ready()) << "the status area did not come up"; }

  BusService status_area{"status_watcher.py"};
};

using TrayE2E = WithStatusArea<TEST_PAGE>;

TEST_F(TrayE2E, ThePageShowsAnIconInTheStatusAreaHearsItsClickAndTakesItAway) {
  start("http://localhost:3000/tray");

  auto made = wait_report("made");
  ASSERT_TRUE(made) << shell->stderr_text();
  ASSERT_TRUE(made->is_array()) << made->dump();
  EXPECT_EQ((*made)[1], "orders");

  auto registered = status_area.wait_for("registered", 15s);
  ASSERT_TRUE(registered) << json(status_area.log()).dump();
  const std::string name = (*registered)["registered"];
  EXPECT_TRUE(name.starts_with("org.kde.StatusNotifierItem-")) << name;
  const json& props = (*registered)["props"];
  EXPECT_EQ(props["Id"], "orders");
  EXPECT_EQ(props["Title"], "Orders");
  EXPECT_EQ(props["ToolTip"][2], "3 new");
  EXPECT_EQ(props["Status"], "Active");
  EXPECT_EQ(props["ItemIsMenu"], false);
  // Two pixels, 32-bit ARGB with the most significant byte first.
  EXPECT_EQ(props["IconPixmap"], json::parse("[[2, 1, [255, 255, 0, 0, 128, 0, 0, 255]]]"));
  EXPECT_EQ((*registered)["menu"], json::parse(R"(["Open__Orders"])"));

  // The status area clicked the item once: the page heard it, hid the icon and removed it.
  auto click = wait_report("click");
  ASSERT_TRUE(click);
  EXPECT_EQ(
      *click,
      (json{
          {"id", "orders"}, {"rid", (*made)[0]}, {"type", "Activate"}, {"position", {{"x", 7}, {"y", 9}}}}));
  auto removed = wait_report("removed");
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, true);
  auto gone = status_area.wait_for("gone", 15s);
  ASSERT_TRUE(gone) << json(status_area.log()).dump();
  EXPECT_EQ((*gone)["gone"], name);
  auto status = status_area.wait_for("status", 15s);
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["status"], "Passive");
  for (const json& line : status_area.log()) EXPECT_FALSE(line.contains("error")) << line.dump();
  EXPECT_TRUE(shell->running());
}

// Makes three tray icons, then goes to another address; the page there makes none.
constexpr TestPage LEAVING_PAGE{.title = "leaving", .body = R"html(
<script>
addEventListener('load', async () => {
  if (location.search === '?away') return report('arrived', location.href);
  const made = [];
  try {
    for (const id of ['a', 'b', 'c']) made.push(await window.webshell.tray.new({id, title: id}));
  } catch (e) {
    made.push(String(e));
  }
  await report('made', made);
  location.href = '/elsewhere?away';
});
</script>
)html"};

using TrayNavigationE2E = WithStatusArea<LEAVING_PAGE>;

TEST_F(TrayNavigationE2E, TheIconsOfAPageLeaveTheStatusAreaWhenItNavigatesAway) {
  start("http://localhost:3000/trays");

  auto made = wait_report("made");
  ASSERT_TRUE(made) << shell->stderr_text();
  ASSERT_EQ(made->size(), 3u) << made->dump();
  ASSERT_TRUE(wait_report("arrived"));

  // Every icon the first page made registered, and every one has left since. The status area
  // may not get to read the last icon's properties before it leaves, so registrations are
  // counted as they arrive.
  std::set<std::string> registered;
  std::set<std::string> gone;
  eventually(
      [&] {
        registered.clear();
        gone.clear();
        for (const json& line : status_area.log()) {
          if (line.contains("registering")) registered.insert(line["registering"].get<std::string>());
          if (line.contains("gone")) gone.insert(line["gone"].get<std::string>());
        }
        return registered.size() == 3 && gone == registered;
      },
      15s);
  EXPECT_EQ(registered.size(), 3u) << json(status_area.log()).dump();
  EXPECT_EQ(gone, registered) << json(status_area.log()).dump();
  EXPECT_TRUE(shell->running());
}

}  // namespace
}  // namespace orvantis::testing
