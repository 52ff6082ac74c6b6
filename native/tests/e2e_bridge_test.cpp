// The page bridge from a real page in the real engine: desktop sign-in, permissions by
// origin, the settings event, link clicks, alert/confirm and notifications.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "signin_test_support.hpp"
#include "support/http_recorder.hpp"
#include "support/page_test.hpp"

// POSIX leaves it to the program to declare this. It is passed to posix_spawnp below so that the
// bus monitor runs with the test's own environment.
extern char** environ;

namespace orvantis::testing {
namespace {

// One page for every path; what it does is chosen by ?mode=. It reports each finding as
// /report?kind=<kind>&data=<JSON>.
constexpr TestPage TEST_PAGE{.title = "bridge test", .body = R"html(
<a id="product" target="_blank" href="https://app.orvantis.com/projects?x=1">product</a>
<a id="accounts" target="_blank" href="https://tenant.accounts.dev/sign-in">accounts</a>
<a id="dev" href="http://localhost:3000/docs">dev server</a>
<a id="elsewhere" target="_blank" href="https://evil.example/">elsewhere</a>
<a id="mail" target="_blank" href="mailto:team@orvantis.com">mail</a>
<a id="phone" target="_blank" href="tel:+46701234567">phone</a>
<a id="meta" target="_blank" href="http://localhost:3000/meta">meta</a>
<script>
const shell = window.__WEBSHELL__;
const mode = new URLSearchParams(location.search).get('mode');
const settle = (p) => p.then((value) => ({ok: value ?? null}), (error) => ({error: String(error)}));
const click = (id, keys = {}) => document.getElementById(id).dispatchEvent(
  new MouseEvent('click', {bubbles: true, cancelable: true, button: 0, ...keys}));

async function run() {
  if (window !== top && mode === 'frame-dialogs') {
    const before = Date.now();
    const dialogs = {alert: alert('from a frame') ?? null, confirm: confirm('sure?'), prompt: prompt('name?')};
    return report('frame-dialogs', {...dialogs, quick: Date.now() - before < 1000});
  }
  if (window !== top) {
    let reach = 'reached';
    try { top.document.title; } catch (e) { reach = 'blocked'; }
    // The call handler itself is within reach of every frame; a guessed document token is not.
    const handler = window.webkit?.messageHandlers?.webshellCall;
    const call = JSON.stringify({id: 1, cmd: 'plugin:os|platform', args: {}});
    const direct = handler ? await settle(handler.postMessage('0'.repeat(32) + '\n' + call)) : {absent: true};
    return report('child', {shell: typeof window.__WEBSHELL__, top: reach, direct});
  }
  if (mode === 'signin') {
    await shell.listen('desktop-auth-started', (e) => report('started', e.payload));
    await shell.listen('desktop-auth-code', (e) => report('code', e.payload));
    await shell.emit('desktop-auth-start', {requestId: 'req-1', other: 'ignored'});
    await shell.emit('desktop-auth-start', 'not an object');
  } else if (mode === 'other-origin') {
    report('calls', {
      platform: await settle(shell.invoke('plugin:os|platform')),
      listen: await settle(shell.listen('desktop-auth-started', () => {})),
      emit: await settle(shell.emit('desktop-auth-start', {requestId: 'x'})),
      facts: window.__WEBSHELL_OS__ ?? 'absent',
      os: window.webshell?.os?.facts ?? 'absent',
    });
  } else if (mode === 'iframe') {
    const frame = document.createElement('iframe');
    frame.src = 'http://127.0.0.1:3000/child';
    document.body.append(frame);
    report('calls', {platform: await settle(shell.invoke('plugin:os|platform'))});
  } else if (mode === 'settings') {
    await shell.listen('menu://settings', (e) => report('settings', e.payload));
    report('ready');
  } else if (mode === 'dialogs') {
    const before = Date.now();
    const returned = alert('hello');
    report('alert', {returned: returned ?? null, quick: Date.now() - before < 1000});
    report('confirm', await settle(confirm('sure?')));
    new Notification('Build finished', {body: 'All green'});
    report('notification', {permission: Notification.permission});
    report('os', {platform: await settle(shell.invoke('plugin:os|platform')), facts: window.__WEBSHELL_OS__});
    const asked = Date.now();
    report('prompt', {returned: prompt('name?'), quick: Date.now() - asked < 1000});
    const frame = document.createElement('iframe');
    frame.src = 'http://127.0.0.1:3000/?mode=frame-dialogs';
    document.body.append(frame);
  } else if (mode === 'links') {
    addEventListener('click', (e) => report('default', {id: e.target.id, prevented: e.defaultPrevented}));
    click('product');
    click('accounts');
    click('dev', {ctrlKey: true});
    click('dev', {shiftKey: true});
    click('elsewhere');
    click('mail');
    click('phone');
    click('meta', {metaKey: true});
    click('meta', {altKey: true});
    report('clicked');
  }
}
run().catch((e) => report('failure', String(e)));
</script>
)html"};

using BridgeE2E = PageTestOf<TEST_PAGE>;

// The page listens for both events before it emits anything, so no answer can come too early to be
// heard. It then asks for two sessions, one with an object and one with a bare string. The test
// plays the browser for the first of them with a hand-written HTTP request.
TEST_F(BridgeE2E, DesktopSignInFromThePageToTheBrowserAndBack) {
  // LC_ALL and LC_MESSAGES take precedence over LANG, so both are emptied for the Swedish of LANG
  // to count. The browser's answer is checked for Swedish text below.
  start("http://localhost:3000/?mode=signin", {{"LANG", "sv_SE.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
  auto started = wait_report("started");
  ASSERT_TRUE(started) << shell->stderr_text();
  EXPECT_EQ((*started)["requestId"], "req-1");
  // get<std::string>() throws on a member of another type, which fails the test as well.
  for (const char* member : {"challenge", "state", "verifier"})
    EXPECT_TRUE(signin_test::is_lower_hex64((*started)[member].get<std::string>())) << member;
  // Checked before the port is converted to a 16-bit number further down; a port sent as text
  // stops the test here.
  ASSERT_TRUE((*started)["port"].is_number_integer());

  // A payload that is not an object still starts a session, with an empty request id.
  ASSERT_TRUE(eventually([&] { return reports("started").size() == 2; }, 10s));
  // The page awaits its emit with the object before the one with the string, so index 1 is taken
  // as the string's session.
  json second = reports("started")[1];
  EXPECT_EQ(second["requestId"], "");
  // A port and a state of its own for each session show that the second start neither replaced nor
  // reused the first, which must still answer below.
  EXPECT_NE(second["port"], (*started)["port"]);
  EXPECT_NE(second["state"], (*started)["state"]);

  // The browser comes back to the first session.
  const auto port = (*started)["port"].get<std::uint16_t>();
  // The state sent back is the first session's, on the first session's port. The empty line after
  // the request line ends the request, which carries no headers.
  std::string answer = signin_test::ask(
      port, "GET /callback?code=c0de&state=" + (*started)["state"].get<std::string>() + " HTTP/1.1\r\n\r\n");
  EXPECT_NE(answer.find("<html lang=\"sv\">"), std::string::npos) << answer;
  EXPECT_NE(answer.find("Klart! Gå tillbaka till Orvantis-appen."), std::string::npos);
  auto code = wait_report("code");
  ASSERT_TRUE(code);
  // The whole object is compared, so an additional member in the payload would fail here too.
  EXPECT_EQ(*code, (json{{"code", "c0de"}, {"state", (*started)["state"]}}));
  // Asked only after the code has reached the page: the port serves one successful callback and
  // then takes no more connections.
  EXPECT_TRUE(signin_test::refused(port));
}

// The page wraps each call in settle(), which turns a rejection into {"error": text}. One refusal
// therefore doesn't stop the script, and all the results come in a single report.
TEST_F(BridgeE2E, AnotherOriginGetsEveryCommandRefused) {
  // Same server, same page, but 127.0.0.1 is not an origin the shell grants anything to.
  start("http://127.0.0.1:3000/?mode=other-origin");
  auto calls = wait_report("calls");
  ASSERT_TRUE(calls) << shell->stderr_text();
  // settle() applies String() to what was thrown. An Error object would read "Error: Command ...",
  // so this exact match also holds the shell to rejecting with the bare text.
  EXPECT_EQ((*calls)["platform"]["error"], "Command plugin:os|platform not allowed by ACL");
  EXPECT_EQ((*calls)["listen"]["error"], "Command plugin:event|listen not allowed by ACL");
  EXPECT_EQ((*calls)["emit"]["error"], "Command plugin:event|emit not allowed by ACL");
  // The facts of this machine are for the application's pages only.
  EXPECT_EQ((*calls)["facts"], "absent");
  // The page reads this with optional chaining, so it says "absent" whether the webshell object,
  // its os member or the facts are missing.
  EXPECT_EQ((*calls)["os"], "absent");
}

TEST_F(BridgeE2E, AFrameOfAnotherOriginHasNoShellAndCannotReachTheTopDocument) {
  start("http://localhost:3000/?mode=iframe");
  auto calls = wait_report("calls");
  ASSERT_TRUE(calls) << shell->stderr_text();
  EXPECT_EQ((*calls)["platform"]["ok"], "linux") << "the top frame keeps its rights";
  auto child = wait_report("child");
  ASSERT_TRUE(child);
  // The page sends the result of typeof, so a missing object arrives as the word "undefined".
  EXPECT_EQ((*child)["shell"], "undefined");
  EXPECT_EQ((*child)["top"], "blocked");
  // Two outcomes are accepted: the frame finds no message handler at all and reports "absent", or
  // it finds one and its call with a made-up document token is turned down.
  const json& direct = (*child)["direct"];
  if (!direct.contains("absent")) {
    // This has to be fatal: reading a missing key from a const json object is undefined behaviour,
    // and the next check reads "error".
    ASSERT_TRUE(direct.contains("error")) << direct;
    EXPECT_NE(direct["error"].get<std::string>().find("invalid bridge message: not from the document shown"),
              std::string::npos)
        << direct;
  }
}

// The page reports "ready" only once its listen call has resolved, so the key press can't come
// before the listener.
TEST_F(BridgeE2E, CtrlCommaSendsOneSettingsEventWithNullPayload) {
  start_shown("http://localhost:3000/?mode=settings", "ready");
  ASSERT_TRUE(window);
  ASSERT_TRUE(send_keys(*window, "ctrl+comma"));
  auto settings = wait_report("settings");
  ASSERT_TRUE(settings);
  // The assertion above tells that a report came; this one looks at its content. A JSON null is a
  // value, not a missing report.
  EXPECT_TRUE(settings->is_null());
  std::this_thread::sleep_for(500ms);  // a second event would have arrived by now
  EXPECT_EQ(reports("settings").size(), 1u);
}

// The page goes through its steps one after another, alert first and the frame last, and the test
// waits for the reports in that order. The bus monitor has to run before all of it, since it only
// logs calls made while it listens.
TEST_F(BridgeE2E, AlertShowsNothingConfirmIsRefusedNotificationsReachTheDesktopService) {
  // Watch the session bus for the desktop notification service's method calls.
  std::string monitor_log = home + "/notifications.log";
  pid_t monitor = -1;
  {
    // exec puts dbus-monitor in the place of the sh process, so the pid kept in monitor is the
    // monitor's own and the signal at the end reaches it directly.
    std::string command =
        "exec dbus-monitor --session \"interface='org.freedesktop.Notifications'\" > " + monitor_log;
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    // posix_spawnp returns the error number itself and 0 on success. The cast is there because its
    // signature takes non-const strings.
    ASSERT_EQ(posix_spawnp(&monitor, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  }
  std::this_thread::sleep_for(300ms);  // the monitor is on the bus before the page runs
  start("http://localhost:3000/?mode=dialogs");
  auto alert = wait_report("alert");
  ASSERT_TRUE(alert) << shell->stderr_text();
  // alert returns undefined, which JSON would drop from the object; the page turns it into null.
  // "quick" means that the call came back in under 1000 ms.
  EXPECT_EQ(*alert, (json{{"returned", nullptr}, {"quick", true}}));
  auto confirm = wait_report("confirm");
  ASSERT_TRUE(confirm);
  // settle() calls then() on what confirm returned, so in the top frame confirm has to return a
  // promise. A plain boolean would throw there and end in a "failure" report instead.
  EXPECT_EQ((*confirm)["error"], "Command plugin:dialog|confirm not allowed by ACL");
  auto notification = wait_report("notification");
  ASSERT_TRUE(notification);
  EXPECT_EQ((*notification)["permission"], "granted");
  auto os = wait_report("os");
  ASSERT_TRUE(os);
  EXPECT_EQ((*os)["platform"]["ok"], "linux");
  EXPECT_EQ((*os)["facts"]["platform"], "linux");
  EXPECT_EQ((*os)["facts"]["eol"], "\n");
  // The engine's own dialogs never appear: what reaches them is answered at once, unseen (a
  // dialog on the screen would hold the page until someone answered it).
  auto prompt = wait_report("prompt");
  ASSERT_TRUE(prompt);
  // null is what prompt gives when it is dismissed without an answer.
  EXPECT_EQ(*prompt, (json{{"returned", nullptr}, {"quick", true}}));
  auto frame = wait_report("frame-dialogs");
  ASSERT_TRUE(frame) << seen();
  // Here confirm gives a plain false, not a rejected promise as in the top frame: the frame has
  // the engine's own dialogs, and they are cancelled. "quick" covers the three calls together.
  EXPECT_EQ(*frame, (json{{"alert", nullptr}, {"confirm", false}, {"prompt", nullptr}, {"quick", true}}));

  // Opens the file anew on each call, because another process is still adding to it. The stream
  // buffer iterators keep white space as it is, and a file that can't be opened reads as empty
  // text.
  auto read_log = [&] {
    std::ifstream in(monitor_log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The monitor writes on its own time, so the log is polled rather than read once after the
  // page's report.
  EXPECT_TRUE(eventually([&] { return read_log().find("Build finished") != std::string::npos; }, 10s))
      << read_log();
  EXPECT_NE(read_log().find("All green"), std::string::npos);
  ::kill(monitor, SIGTERM);
  ::waitpid(monitor, nullptr, 0);
}

// Without a GPU the shell picks renderers for its own process (the tests run as without one);
// a program it opens for the user starts with the user's environment, not that choice.
TEST_F(BridgeE2E, AProgramTheShellOpensGoesWithoutTheShellsRendererChoice) {
  // The order matters: the text looked for at the end of the test names the variables in this same
  // order.
  const std::vector<std::string> variables{"GSK_RENDERER", "GDK_DEBUG", "WEBKIT_DISABLE_DMABUF_RENDERER"};
  // Set up before the shell starts, as the page clicks its links as soon as it runs.
  const std::string opened = record_opening({"x-scheme-handler/http", "x-scheme-handler/https"}, variables);
  start("http://localhost:3000/?mode=links");
  ASSERT_TRUE(wait_report("clicked")) << shell->stderr_text();
  std::vector<std::string> lines;
  // Each try reads the file from the start, hence the clear(). One line is enough to go on, since
  // every opened program is held to the same rule.
  ASSERT_TRUE(eventually(
      [&] {
        std::ifstream in(opened);
        lines.clear();
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return !lines.empty();
      },
      10s));
  // A renderer choice passed on would stand between the names: "GSK_RENDERER=cairo GDK_DEBUG="
  // doesn't match the text looked for.
  for (const std::string& line : lines)
    EXPECT_NE(line.find(" GSK_RENDERER= GDK_DEBUG= WEBKIT_DISABLE_DMABUF_RENDERER="), std::string::npos)
        << line;
}

// The page clicks nine times. Four clicks should open something: product, accounts, and the dev
// link once with Ctrl and once with Shift. The foreign site, the mail and phone links and the two
// clicks with Meta or Alt should open nothing.
TEST_F(BridgeE2E, LinkClicksInScopeOpenInTheDefaultHandlerAndNothingElseDoes) {
  // A default handler for web, mail and phone addresses that writes down what it got.
  const std::string opened = record_opening(
      {"x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto", "x-scheme-handler/tel"});

  start("http://localhost:3000/?mode=links");
  ASSERT_TRUE(wait_report("clicked")) << shell->stderr_text();
  // Sorted because the handler runs once for each link, and those runs may write in a different
  // order from the clicks.
  auto lines = [&] {
    std::ifstream in(opened);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    std::sort(out.begin(), out.end());
    return out;
  };
  // In sorted order, to match lines(): "http:" comes before "https". The docs address stands
  // twice, for the Ctrl click and the Shift click.
  const std::vector<std::string> expected{"http://localhost:3000/docs", "http://localhost:3000/docs",
                                          "https://app.orvantis.com/projects?x=1",
                                          "https://tenant.accounts.dev/sign-in"};
  // Waits for at least this many lines, so that too many end the wait as well and show up in the
  // exact comparison below.
  EXPECT_TRUE(eventually([&] { return lines().size() >= expected.size(); }, 10s));
  std::this_thread::sleep_for(1s);  // anything refused would have been opened by now
  EXPECT_EQ(lines(), expected);

  // Clicks the opener took had their default action cancelled; the others were left alone.
  std::map<std::string, std::vector<bool>> prevented;
  // Grouped by link, with one entry per click in the order reported, as dev and meta are clicked
  // twice.
  for (const json& d : reports("default")) prevented[d["id"]].push_back(d["prevented"]);
  EXPECT_EQ(prevented["product"], std::vector<bool>{true});
  EXPECT_EQ(prevented["elsewhere"], std::vector<bool>{true}) << "in the link's form, refused by the shell";
  // One entry for the Meta click and one for the Alt click. Had no click been reported, the lookup
  // would give an empty list and fail here too.
  EXPECT_EQ(prevented["meta"], (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace orvantis::testing
