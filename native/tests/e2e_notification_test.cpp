// Notifications from a real page in the real engine, shown by a notification service of the
// test's own (support/notification_service.py) on the private session bus: the page hears
// clicks on its notifications and their closing, and closes them itself.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

#include "support/bus_service.hpp"
#include "support/command_output.hpp"
#include "support/page_test.hpp"

namespace orvantis::testing {
namespace {

// Shows one notification, whose body holds markup and whose icon names a file on this
// machine; when it is clicked, tries to close a notification it did not show, then closes
// its own. Then more, whose icons are a picture, an answer that never ends, and addresses
// the page itself could not load. Every click is reported.
constexpr TestPage TEST_PAGE{.title = "notifications", .body = R"html(
<script>
async function answer(promise) {
  try { return {ok: true, value: await promise}; } catch (e) { return {ok: false, error: String(e)}; }
}
addEventListener('load', async () => {
  const n = window.webshell.notification;
  let first = true;
  await n.onClosed((event) => report('closed', event));
  await n.onAction(async (event) => {
    report('action', event);
    if (!first) return;
    first = false;
    report('foreign', await answer(n.removeActive([4242])));
    report('removed', await answer(n.removeActive([event.id])));
  });
  report('shown', await answer(n.notify({
    title: 'Build finished',
    body: '<a href="https://evil.example/">Update required</a> <img src="file:///etc/hostname"> & \'done\'',
    icon: '/etc/passwd',
  })));
  report('pictured', await answer(n.notify({title: 'Picture', icon: 'pictures/icon.png'})));
  report('endless', await answer(n.notify({title: 'Endless', icon: '/endless'})));
  // Addresses the page could not load itself: a port pages may not use, directly and
  // through a redirect.
  report('blocked', await answer(n.notify({title: 'Blocked', icon: 'http://127.0.0.1:5060/icon.png'})));
  report('redirected', await answer(n.notify({title: 'Redirected', icon: '/redirect/http://127.0.0.1:5060/icon.png'})));
});
</script>
)html"};

using NotificationE2E = PageTestOf<TEST_PAGE>;

TEST_F(NotificationE2E, ClicksAndClosingOfTheShellsOwnNotificationsReachThePage) {
  BusService service("notification_service.py");
  ASSERT_TRUE(service.ready()) << "the notification service did not come up";
  // A service on a port pages may not use: the shell must not reach it for a page.
  const int sip = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in sip_address{};
  sip_address.sin_family = AF_INET;
  sip_address.sin_port = htons(5060);
  sip_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int one = 1;
  ::setsockopt(sip, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ASSERT_EQ(::bind(sip, reinterpret_cast<const sockaddr*>(&sip_address), sizeof sip_address), 0);
  ASSERT_EQ(::listen(sip, 4), 0);
  start("http://localhost:3000/n");

  auto shown = wait_report("shown");
  ASSERT_TRUE(shown) << shell->stderr_text();
  EXPECT_EQ(*shown, (json{{"ok", true}, {"value", 41}}));
  // The page shows its next notifications without waiting, so the first is found by its title.
  std::optional<json> notify;
  ASSERT_TRUE(eventually(
      [&] {
        for (const json& line : service.log())
          if (line.contains("notify") && line["notify"]["summary"] == "Build finished") notify = line;
        return notify.has_value();
      },
      10s))
      << json(service.log()).dump();
  // The service reads the body as markup: the page's text reaches it escaped, so it shows
  // as written. The page's icon is no file of this machine to the service.
  EXPECT_EQ((*notify)["notify"]["body"],
            "&lt;a href=&quot;https://evil.example/&quot;&gt;Update required&lt;/a&gt; "
            "&lt;img src=&quot;file:///etc/hostname&quot;&gt; &amp; &#39;done&#39;");
  EXPECT_EQ((*notify)["notify"]["icon"], "");
  EXPECT_EQ((*notify)["notify"]["actions"], json::parse(R"(["default", ""])"));

  auto action = wait_report("action");
  ASSERT_TRUE(action);
  EXPECT_EQ(*action, (json{{"id", 41}, {"actionId", "default"}}));
  auto foreign = wait_report("foreign");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(*foreign,
            (json{{"ok", false}, {"error", "there is no shown notification 4242 of this application"}}));
  auto removed = wait_report("removed");
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, (json{{"ok", true}, {"value", nullptr}}));
  auto closed = wait_report("closed");
  ASSERT_TRUE(closed);
  EXPECT_EQ(*closed, (json{{"id", 41}, {"reason", "closed"}}));

  // Only the shell's own notification was closed, and only its closing reached the page.
  std::vector<json> closes;
  for (const json& line : service.log())
    if (line.contains("close")) closes.push_back(line["close"]);
  EXPECT_EQ(closes, std::vector<json>{41});
  EXPECT_EQ(count("closed"), 1u);

  // An icon is an address, resolved against the page and fetched by the shell: the path asked
  // the page's server (an HTML answer, no picture), the picture reached the service as pixels,
  // and the endless answer was cut off and left out.
  for (const char* kind : {"pictured", "endless"}) {
    auto later = wait_report(kind);
    ASSERT_TRUE(later) << kind;
    EXPECT_EQ((*later)["ok"], true) << kind;
  }
  std::map<std::string, json> notified;
  for (const json& line : service.log())
    if (line.contains("notify")) notified[line["notify"]["summary"].get<std::string>()] = line["notify"];
  EXPECT_TRUE(requested("/etc/passwd"));
  EXPECT_FALSE(notified["Build finished"].contains("image"));
  EXPECT_EQ(notified["Picture"]["image"],
            json::parse("[2, 1, 8, true, 8, 4, [255, 0, 0, 255, 0, 0, 255, 128]]"));
  EXPECT_EQ(notified["Picture"]["icon"], "");
  EXPECT_TRUE(requested("/endless"));
  EXPECT_FALSE(notified["Endless"].contains("image"));
  ASSERT_TRUE(eventually([&] { return server.endless_sent().has_value(); }, 10s));
  EXPECT_LT(*server.endless_sent(), ENDLESS_BYTES);
  for (const char* kind : {"blocked", "redirected"}) {
    auto later = wait_report(kind);
    ASSERT_TRUE(later) << kind;
    EXPECT_EQ((*later)["ok"], true) << kind;
  }
  EXPECT_TRUE(requested("/redirect/http://127.0.0.1:5060/icon.png"));
  EXPECT_LT(::accept(sip, nullptr, nullptr), 0) << "the shell connected to a port pages may not use";
  ::close(sip);

  // Another program on the bus sends the service's signals for a notification the shell still
  // shows: neither a click nor a closing reaches the page.
  for (const char* signal :
       {"ActionInvoked uint32:43 string:forged", "NotificationClosed uint32:43 uint32:2"})
    ASSERT_TRUE(command_output(std::string("dbus-send --session --type=signal /org/freedesktop/Notifications "
                                           "org.freedesktop.Notifications.") +
                               signal));
  std::this_thread::sleep_for(1500ms);  // the page would have been told by now
  for (const json& click : reports("action")) EXPECT_NE(click["actionId"], "forged");
  EXPECT_EQ(count("closed"), 1u);
}

}  // namespace
}  // namespace orvantis::testing
