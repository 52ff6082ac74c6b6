// Arguments a page leaves out or sends with the wrong type: every command refuses the call
// with the member's name, and changes nothing. Called the way a page calls them, on the
// headless backend.
#include <gtest/gtest.h>

#include "local_page_call.hpp"
#include "webshell/facilities/notification.hpp"

namespace {

using nlohmann::json;

// Runs each faulty call on one application with a single main window, through the helpers of the
// base class: `ok` for calls that must succeed and `call` for those whose refusal is examined.
class CommandArguments : public webshell::testing::LocalPageTest {
 protected:
  void SetUp() override {
    // Every command the table below calls has to be listed here, since an ungranted command is
    // refused by the permission table before its arguments are read. The notification facility is
    // passed along for the two notification commands.
    open_main_window(
        {"plugin:menu|new", "plugin:menu|popup", "plugin:menu|set_enabled", "plugin:menu|set_checked",
         "plugin:menu|insert", "plugin:image|new", "plugin:notification|notify", "plugin:notification|batch",
         "plugin:path|basename", "plugin:path|resolve_directory", "plugin:window|title",
         "plugin:window|monitor_from_point", "plugin:webview|webview_size", "plugin:resources|close"},
        {std::make_shared<webshell::Notifications>()});
  }
};

TEST_F(CommandArguments, MissingOrMistypedArgumentsAreRefusedByName) {
  // The first element of the answer is the id of the new item, which later calls send as "rid".
  // These two calls must succeed, so that the rows below fail on their arguments and not on an
  // unknown id.
  const json item = ok("plugin:menu|new", {{"kind", "Check"}, {"options", {{"text", "Wrap"}}}})[0];
  const json menu = ok("plugin:menu|new", {{"kind", "Menu"}, {"options", {{"items", {item}}}}})[0];
  // The range of a signed 32-bit integer. One text covers every way to miss it: absent, 1.5 as a
  // fraction, and 1e12 as a whole number that is too large.
  const std::string whole_int = "a whole number from -2147483648 to 2147483647";
  // Each row holds a command, its arguments and the complete error text. Apart from the fault, a
  // row is meant to be valid, so that the named member is the only cause: four rgba bytes are one
  // pixel, which leaves the width of 1.5 as the fault. In the batch row the first notification is
  // good and the second alone refuses the call. The label "nowhere" has the right type and fails
  // only because no such window exists.
  const std::tuple<std::string, json, std::string> table[] = {
      // A position with its members missing, fractional or of another type.
      {"plugin:menu|popup",
       {{"rid", menu}, {"at", json::object()}},
       "the argument \"x\" must be " + whole_int},
      {"plugin:menu|popup", {{"rid", menu}, {"at", {{"x", 1}}}}, "the argument \"y\" must be " + whole_int},
      {"plugin:menu|popup",
       {{"rid", menu}, {"at", {{"x", 1.5}, {"y", 2}}}},
       "the argument \"x\" must be " + whole_int},
      {"plugin:menu|popup",
       {{"rid", menu}, {"at", {{"x", 1}, {"y", 1e12}}}},
       "the argument \"y\" must be " + whole_int},
      {"plugin:menu|popup", {{"rid", menu}, {"at", {1, 2}}}, "the argument \"at\" must be an object"},
      {"plugin:menu|popup", {{"rid", menu}, {"window", 7}}, "the argument \"window\" must be a string"},
      // Flags that say nothing are not taken as either value.
      {"plugin:menu|set_enabled", {{"rid", item}}, "the argument \"enabled\" must be true or false"},
      {"plugin:menu|set_checked",
       {{"rid", item}, {"checked", 1}},
       "the argument \"checked\" must be true or false"},
      {"plugin:menu|new",
       {{"kind", "MenuItem"}, {"options", {{"text", 5}}}},
       "the argument \"text\" must be a string"},
      {"plugin:menu|new",
       {{"kind", "MenuItem"}, {"options", {{"id", false}}}},
       "the argument \"id\" must be a string"},
      {"plugin:menu|new",
       {{"kind", "MenuItem"}, {"options", json::array()}},
       "the argument \"options\" must be an object"},
      {"plugin:menu|new",
       {{"kind", "Check"}, {"options", {{"checked", "yes"}}}},
       "the argument \"checked\" must be true or false"},
      {"plugin:menu|insert",
       {{"rid", menu}, {"items", json::array()}, {"position", -1}},
       "the argument \"position\" must be a whole number from 0 to 4294967295"},
      {"plugin:image|new",
       {{"rgba", {0, 0, 0, 0}}, {"width", 1.5}, {"height", 1}},
       "the argument \"width\" must be a whole number from 1 to 65535"},
      // Text the notification service would show is text, not whatever the page sent.
      {"plugin:notification|notify",
       {{"options", {{"title", "Done"}, {"body", 5}}}},
       "the argument \"body\" must be a string"},
      {"plugin:notification|notify",
       {{"options", {{"title", {{"text", "Done"}}}}}},
       "the argument \"title\" must be a string"},
      {"plugin:notification|notify", json::object(), "the argument \"options\" must be an object"},
      {"plugin:notification|batch",
       {{"notifications", {{{"title", "a"}}, {{"title", 2}}}}},
       "the argument \"title\" must be a string"},
      {"plugin:path|basename", {{"path", "a.txt"}, {"ext", 5}}, "the argument \"ext\" must be a string"},
      {"plugin:path|resolve_directory",
       {{"directory", "home"}, {"path", true}},
       "the argument \"path\" must be a string"},
      {"plugin:window|title", {{"label", 5}}, "the argument \"label\" must be a string"},
      {"plugin:window|title", {{"label", "nowhere"}}, "there is no window labelled \"nowhere\""},
      {"plugin:window|monitor_from_point", {{"x", 1}, {"y", "2"}}, "the argument \"y\" must be a number"},
      {"plugin:window|monitor_from_point",
       {{"x", 1e300}, {"y", 2}},
       "the argument \"x\" must be a number from -1e+09 to 1e+09"},
      {"plugin:webview|webview_size", {{"label", json::array()}}, "the argument \"label\" must be a string"},
  };
  // The rows share one application and run in order, so anything a refused call left behind is
  // still there for the checks after the loop.
  for (const auto& [command, args, error] : table) {
    webshell::testing::PageAnswer a = call(command, args);
    // EXPECT lets the remaining rows run after a failure, and the printed arguments tell apart
    // rows that use the same command.
    EXPECT_FALSE(a.ok) << command << " " << args.dump();
    EXPECT_EQ(a.error, error) << command << " " << args.dump();
  }
  // Nothing was popped up, and no refused call made anything.
  EXPECT_TRUE(backend->windows.at(0)->popups.empty());
  // The two are the check item and the menu made at the top. A refused "new" that had stored its
  // object before reading all its options would raise the count.
  EXPECT_EQ(app->handle().resource_count(), 2u);
}

}  // namespace
