// One running copy and deep links with the real program on a private display: later copies
// started with and without links, copies started together, a killed copy, and peers that
// send the running copy rubbish.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <list>
#include <string>

#include "support/command_output.hpp"
#include "support/page_test.hpp"
#include "support/session_lane.hpp"
#include "webshell/testing/temp_folder.hpp"

namespace orvantis::testing {
namespace {

// Reports the current links once it listens for new ones ("load"), and then every link
// event with its number and the current links right after it. Links travel as one text,
// separated by spaces; "null" is no list at all. Opened with ?close, it then closes its
// window ("closed").
constexpr TestPage LINKS_PAGE{.title = "links", .body = R"html(
<script>
const text = (urls) => urls === null ? 'null' : urls.join(' ');
const links = window.webshell.deepLink;
let n = 0;
links.onOpenUrl(async (urls) => {
  const k = ++n;
  report('event', {n: k, urls: text(urls)});
  report('current', {n: k, urls: text(await links.getCurrent())});
}).then(async () => {
  report('load', {urls: text(await links.getCurrent())});
  if (location.search !== '?close') return;
  await window.webshell.window.close();
  report('closed');
});
</script>
)html"};

constexpr const char* LINKS_URL = "http://localhost:3000/links";

class InstanceE2E : public PageTestOf<LINKS_PAGE> {
 protected:
  void SetUp() override { runtime = webshell::testing::make_temp_folder("velq-e2e-runtime").string(); }
  void TearDown() override {
    shell.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
  }

  // What a copy of the program that is not the fixture's own is started with.
  std::map<std::string, std::string> env() const {
    return {{"VELQ_DESKTOP_URL", LINKS_URL}, {"XDG_RUNTIME_DIR", runtime}};
  }

  // Starts the running copy and waits until its page listens for links.
  void start_running(const std::vector<std::string>& args = {}) {
    start_shown(LINKS_URL, "load", {{"XDG_RUNTIME_DIR", runtime}}, args);
  }

  // Starts the running copy and closes its window: on X11 with Ctrl+W, as a user would; the
  // Wayland test display has no input seat, so there the page closes it through the bridge,
  // which makes the same close request.
  void start_and_close() {
    if (session_lane() == Lane::wayland) {
      start(std::string(LINKS_URL) + "?close", {{"XDG_RUNTIME_DIR", runtime}});
      ASSERT_TRUE(wait_report("closed")) << "the page never closed its window; the program said:\n"
                                         << shell->stderr_text();
    } else {
      start_running();
      ASSERT_TRUE(send_keys(*window, "ctrl+w"));
    }
    ASSERT_TRUE(eventually([] { return !window_visible(); }, 10s)) << "the window is still shown";
  }

  // Starts a later copy (with `extra` in its environment too) and waits for it to end; its
  // exit status.
  std::optional<int> later_copy(const std::vector<std::string>& args = {},
                                const std::map<std::string, std::string>& extra = {}) {
    auto environment = env();
    environment.insert(extra.begin(), extra.end());
    ShellProcess copy(environment, "", args);
    std::optional<int> status = copy.wait_exit(20s);
    EXPECT_TRUE(status) << "the later copy still runs";
    return status;
  }

  // The links of report `kind` number `n`, waiting for it.
  std::optional<std::string> links_of(const std::string& kind, int n,
                                      std::chrono::milliseconds timeout = 15s) {
    auto found = server.wait_for(
        [&](const RecordedRequest& r) { return report_kind(r) == kind && report_data(r)["n"] == n; },
        timeout);
    if (!found) return std::nullopt;
    return report_data(*found)["urls"].get<std::string>();
  }

  std::string runtime;
};

TEST_F(InstanceE2E, ALaterCopyEndsWithZeroWithoutAWindowAndTheRunningOneComesToTheFront) {
  start_running();
  EXPECT_EQ((*loaded)["urls"], "null") << "a list before any link";
  // Another program's window takes the focus.
  Spawned other({"xmessage", "-geometry", "300x100+40+40", "in front"});
  ASSERT_TRUE(eventually([&] { return front_window() != window; }, 10s));

  EXPECT_EQ(later_copy({"--flag", "https://example.com/", "relative/path"}), 0);
  EXPECT_TRUE(eventually([&] { return front_window() == window; }, 10s))
      << "the running copy's window did not come to the front";
  EXPECT_EQ(visible_window_count(), 1u);
  EXPECT_TRUE(shell->running());
  // The arguments did nothing else: no link, no new page.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(count("event"), 0u);
  EXPECT_EQ(count("load"), 1u);
}

// Another program's window, shown on the test display until the end of the test.
Spawned other_program_window() {
  if (session_lane() == Lane::wayland) return Spawned({"weston-flower"});
  return Spawned({"xmessage", "-geometry", "300x100+40+40", "in front"});
}

TEST_F(InstanceE2E, LaunchingTheShellAgainBringsBackAClosedWindowWithItsPage) {
  start_and_close();
  Spawned other = other_program_window();
  ASSERT_TRUE(eventually([] { return front_window().has_value(); }, 10s));
  EXPECT_EQ(later_copy(), 0);
  auto back = wait_for_visible_window(10s);
  EXPECT_TRUE(back) << "the closed window stayed closed";
  EXPECT_EQ(visible_window_count(), 1u);
  EXPECT_TRUE(eventually([&] { return front_window() == back; }, 10s))
      << "the window came back behind another";
  EXPECT_EQ(count("load"), 1u) << "the page was loaded again";
}

// The desktop gives each launch a token that lets the window the launch brings forward take
// the focus (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11). A later copy hands
// its token over with its launch, and the running copy presents its window with it; on X11
// the toolkit puts it on the window as _NET_STARTUP_ID. The headless weston of the Wayland
// lane has no activation protocol to take a token, so there the test sees the launch work.
TEST_F(InstanceE2E, ALaterCopysActivationTokenTravelsWithItsLaunch) {
  const bool x11 = session_lane() == Lane::x11;
  auto startup_id = [&](const std::string& w) {
    return command_output("xprop -id " + w + " _NET_STARTUP_ID").value_or("");
  };
  start_and_close();
  EXPECT_EQ(later_copy({}, {{"XDG_ACTIVATION_TOKEN", "velq-test/Orvantis/42-0-host"}}), 0);
  auto back = wait_for_visible_window(10s);
  ASSERT_TRUE(back) << "the closed window stayed closed";
  if (x11) {
    EXPECT_TRUE(eventually(
        [&] { return startup_id(*back).find("\"velq-test/Orvantis/42-0-host\"") != std::string::npos; }, 10s))
        << startup_id(*back);
  }
  // A token no desktop makes is not passed on; the launch's link still reaches the page.
  EXPECT_EQ(later_copy({"vedurudovor://open/odd-token"},
                       {{"XDG_ACTIVATION_TOKEN", "line\nbreak" + std::string(600, 'x')}}),
            0);
  EXPECT_EQ(links_of("event", 1), "vedurudovor://open/odd-token");
  if (x11) {
    EXPECT_EQ(startup_id(*back).find("line"), std::string::npos) << startup_id(*back);
  }
  EXPECT_TRUE(shell->running());
}

TEST_F(InstanceE2E, LinksReachThePageInOrderAndTheLatestIsCurrent) {
  start_running({"vedurudovor://open/1"});
  EXPECT_EQ((*loaded)["urls"], "vedurudovor://open/1") << "the link the shell was started with";
  EXPECT_EQ(later_copy({"vedurudovor://open/2"}), 0);
  EXPECT_EQ(later_copy({"https://example.com/", "--x", "vedurudovor://open/3", "VEDURUDOVOR:other"}), 0);
  EXPECT_EQ(links_of("event", 1), "vedurudovor://open/2");
  EXPECT_EQ(links_of("event", 2), "vedurudovor://open/3 vedurudovor:other");
  EXPECT_EQ(links_of("current", 2), "vedurudovor://open/3 vedurudovor:other");
  EXPECT_EQ(count("load"), 1u);
}

TEST_F(InstanceE2E, ALinkDoesNotBringAClosedWindowBack) {
  start_and_close();
  EXPECT_EQ(later_copy({"vedurudovor://open/hidden"}), 0);
  EXPECT_EQ(links_of("event", 1), "vedurudovor://open/hidden") << "the hidden page did not hear the link";
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(window_visible());
}

TEST_F(InstanceE2E, CopiesStartedTogetherLeaveExactlyOneRunning) {
  std::list<ShellProcess> copies;
  for (int i = 0; i < 4; ++i) copies.emplace_back(env());
  ASSERT_TRUE(eventually(
      [&] {
        std::size_t ended = 0;
        for (auto& copy : copies) ended += copy.running() ? 0u : 1u;
        return ended == 3;
      },
      30s));
  for (auto& copy : copies) {
    if (copy.running()) continue;
    EXPECT_EQ(copy.wait_exit(0s), 0) << copy.stderr_text();
  }
  EXPECT_TRUE(wait_for_visible_window(20s));
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(visible_window_count(), 1u);
  std::size_t running = 0;
  for (auto& copy : copies) running += copy.running() ? 1u : 0u;
  EXPECT_EQ(running, 1u);
}

TEST_F(InstanceE2E, ASocketLeftByAKilledCopyDoesNotStopTheNextStart) {
  start_running();
  shell->kill_now();
  ASSERT_TRUE(std::filesystem::exists(runtime + "/com.velq.desktop/instance.sock"));
  ASSERT_TRUE(eventually([] { return !window_visible(); }, 10s));
  start_running();
  // And the new one listens.
  EXPECT_EQ(later_copy({"vedurudovor://open/after"}), 0);
  EXPECT_EQ(links_of("event", 1), "vedurudovor://open/after");
}

// Connects to the running copy and sends `bytes` as they are; the answer, if any.
std::string send_raw(const std::string& socket_path, const std::string& bytes) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    timeval bound{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char buffer[64];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) answer.assign(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

TEST_F(InstanceE2E, RubbishAndOversizedHandOversLeaveTheRunningCopyWorking) {
  start_running();
  const std::string socket_path = runtime + "/com.velq.desktop/instance.sock";
  EXPECT_EQ(send_raw(socket_path, "{\"version\":1,\"args\":[]}"), "refused\n");
  EXPECT_EQ(send_raw(socket_path, std::string(64, '\xff')), "refused\n");
  (void)send_raw(socket_path, std::string(3u << 20, '['));
  EXPECT_TRUE(shell->running());
  EXPECT_EQ(later_copy({"vedurudovor://open/still"}), 0);
  EXPECT_EQ(links_of("event", 1), "vedurudovor://open/still");
}

TEST_F(InstanceE2E, WithoutARuntimeFolderCopiesRunSideBySide) {
  // Nowhere to meet: each copy runs on its own, as it would without a session.
  auto alone = env();
  alone["XDG_RUNTIME_DIR"] = "";
  ShellProcess first(alone);
  ASSERT_TRUE(wait_report("load"));
  std::size_t before = server.requests().size();
  ShellProcess second(alone);
  EXPECT_TRUE(wait_report("load", before));
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(second.running());
}

}  // namespace
}  // namespace orvantis::testing
