// The single-instance and deep-link facilities on the headless backend: what a later copy's
// launch and the program's own launch become on the main thread, and a copy that hands over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "webshell/app/app.hpp"
#include "webshell/facilities/deep_link.hpp"
#include "webshell/facilities/single_instance.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace {

using webshell::Launch;
using webshell::testing::HeadlessBackend;
using Strings = std::vector<std::string>;

// Puts a space between parts: {"app", "--flag"} gives "app --flag", and an empty list gives "".
std::string joined(const Strings& parts) {
  std::string text;
  for (const auto& p : parts) text += (text.empty() ? "" : " ") + p;
  return text;
}

// Writes down the run events it sees, after the deep-link facility has seen them.
struct EventLog : webshell::Facility {
  std::string_view name() const override { return "log"; }
  webshell::Status init(const webshell::AppHandle&) override { return {}; }
  // Events of other kinds leave no entry, so the tests compare only these three.
  void on_run_event(const webshell::AppHandle&, const webshell::RunEvent& event) override {
    std::lock_guard lock(mutex);
    if (std::holds_alternative<webshell::Ready>(event)) entries.push_back("ready");
    if (const auto* open = std::get_if<webshell::OpenUrls>(&event))
      entries.push_back("open " + joined(open->urls));
    if (const auto* reopen = std::get_if<webshell::Reopen>(&event))
      entries.push_back(std::string("reopen, visible: ") + (reopen->has_visible_windows ? "yes" : "no"));
  }
  // Empties the log as it reads it, so each expectation covers just what happened since the last
  // call.
  Strings take() {
    std::lock_guard lock(mutex);
    return std::exchange(entries, {});
  }
  // Also taken by the second-copy callback in Instance::start, which writes to the same entries
  // from another thread.
  std::mutex mutex;
  Strings entries;
};

webshell::AppContext context() {
  webshell::AppContext ctx;
  ctx.config.identity.identifier = "com.example.app";
  ctx.config.facilities.deep_link.desktop_schemes = {"vedurudovor"};
  return ctx;
}

class Instance : public ::testing::Test {
 protected:
  // Brings the app to the point where its loop runs: build, listen, make the window, then start
  // the loop and run what was posted. Listening comes before the loop starts, so that links from
  // the program's own launch are heard.
  void start(Launch own = {{"app"}, "/"}) {
    auto owned = std::make_unique<HeadlessBackend>();
    // The app takes over the backend, so this plain pointer is good only as long as `app` holds
    // it.
    backend = owned.get();
    backend->own_launch = std::move(own);
    webshell::AppBuilder builder;
    // The log is added after the deep-link facility, which therefore sees each run event first.
    builder.facility(std::make_shared<webshell::DeepLink>())
        .facility(log)
        .facility(std::make_shared<webshell::SingleInstance>(
            [this](const webshell::AppHandle&, const Strings& args, const std::string& cwd) {
              // Runs on the later copy's thread; the log's lock guards `on_main_thread` here as
              // well.
              std::lock_guard lock(log->mutex);
              log->entries.push_back("second copy: " + joined(args) + " in " + cwd);
              on_main_thread.push_back(std::this_thread::get_id() == main_thread);
            }));
    app.emplace(std::move(builder).build(context(), std::move(owned)).value());
    app->handle().listen("deep-link://new-url",
                         [this](const nlohmann::json& urls) { heard.push_back(urls); });
    webshell::WindowOptions options;
    options.label = "main";
    // Hidden, so that a reopen reports no visible window until a test shows it.
    options.visible = false;
    ASSERT_TRUE(app->handle().create_window(options).ok());
    backend->host().loop_started();
    backend->host().drain_posted_work();
  }

  // A later copy's launch arrives on a thread of its own; then the main thread runs.
  void later_copy(Launch launch) {
    bool listening = false;
    // The join makes the callback's writes visible to the test, and shows that handing over does
    // not need the main thread to be running.
    std::thread([&] { listening = backend->hand_over(std::move(launch)); }).join();
    ASSERT_TRUE(listening);
    // What the later copy caused on the main thread happens only here, after the callback has
    // returned.
    backend->host().drain_posted_work();
  }

  std::optional<Strings> current() { return app->handle().facility<webshell::DeepLink>()->current(); }

  std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
  HeadlessBackend* backend = nullptr;
  std::optional<webshell::App> app;
  std::vector<nlohmann::json> heard;
  std::vector<bool> on_main_thread;
  // Taken when the fixture is made, on the thread that later drains the posted work.
  std::thread::id main_thread = std::this_thread::get_id();
};

TEST_F(Instance, TheClaimIsKeyedToTheIdentifier) {
  start();
  EXPECT_EQ(backend->claimed_for, "com.example.app");
}

TEST_F(Instance, LinksTheProgramWasStartedWithFollowTheReadyEvent) {
  start({{"app", "--x", "vedurudovor://a", "https://b/", "vedurudovor:c"}, "/"});
  // Of the arguments only the two with the configured scheme count: "--x" and the https address
  // are left out, and "vedurudovor:c" needs no slashes. Both arrive in one event, in their order
  // on the command line.
  EXPECT_EQ(log->take(), (Strings{"ready", "open vedurudovor://a vedurudovor:c"}));
  EXPECT_EQ(heard, std::vector<nlohmann::json>{nlohmann::json(Strings{"vedurudovor://a", "vedurudovor:c"})});
  EXPECT_EQ(current(), (Strings{"vedurudovor://a", "vedurudovor:c"}));
}

TEST_F(Instance, WithoutALinkThereIsNoRequestAndNoCurrentList) {
  // The bare word "vedurudovor" has no colon, so it is not a link.
  start({{"app", "https://b/", "vedurudovor"}, "/"});
  EXPECT_EQ(log->take(), Strings{"ready"});
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(current(), std::nullopt);
}

TEST_F(Instance, ALaterCopyWithoutALinkIsHandedToTheCallbackOffTheMainThreadThenReopens) {
  start();
  (void)log->take();
  later_copy({{"app", "--flag", "https://b/"}, "/home/ana"});
  // An https address is passed to the callback as an argument but is no deep link, so the launch
  // ends in a reopen rather than an open.
  EXPECT_EQ(log->take(), (Strings{"second copy: app --flag https://b/ in /home/ana", "reopen, visible: no"}));
  EXPECT_EQ(on_main_thread, std::vector<bool>{false});
  EXPECT_TRUE(heard.empty());

  ASSERT_TRUE(app->handle().get_window("main")->show().ok());
  later_copy({{"app"}, "/"});
  EXPECT_EQ(log->take(), (Strings{"second copy: app in /", "reopen, visible: yes"}));
}

TEST_F(Instance, LinksFromLaterCopiesArriveInOrderAndTheLatestIsCurrent) {
  start({{"app", "vedurudovor://first"}, "/"});
  (void)log->take();
  later_copy({{"app", "vedurudovor://second"}, "/"});
  later_copy({{"app", "x", "vedurudovor://third", "VEDURUDOVOR://fourth"}, "/"});
  EXPECT_EQ(log->take(), (Strings{"second copy: app vedurudovor://second in /", "open vedurudovor://second",
                                  "second copy: app x vedurudovor://third VEDURUDOVOR://fourth in /",
                                  "open vedurudovor://third vedurudovor://fourth"}));
  EXPECT_EQ(heard,
            (std::vector<nlohmann::json>{Strings{"vedurudovor://first"}, Strings{"vedurudovor://second"},
                                         Strings{"vedurudovor://third", "vedurudovor://fourth"}}));
  // The latest launch's links replace the earlier ones; they are not added up.
  EXPECT_EQ(current(), (Strings{"vedurudovor://third", "vedurudovor://fourth"}));
}

TEST_F(Instance, ACopyThatCannotListenStillRuns) {
  auto owned = std::make_unique<HeadlessBackend>();
  // Set before the build, as the claim is made while the facility starts up.
  owned->claim = webshell::InstanceClaim::alone;
  HeadlessBackend* alone = owned.get();
  webshell::AppBuilder builder;
  builder.facility(std::make_shared<webshell::SingleInstance>([](auto&&...) {}));
  auto built = std::move(builder).build(context(), std::move(owned));
  ASSERT_TRUE(built.ok());
  // False because nothing listens, though the app itself was built.
  EXPECT_FALSE(alone->hand_over({{"app"}, "/"}));
}

// Announces its start-up on standard error.
struct Loud : webshell::Facility {
  explicit Loud(std::string n) : name_(std::move(n)) {}
  std::string_view name() const override { return name_; }
  webshell::Status init(const webshell::AppHandle&) override {
    // Standard error is the stream a death test compares, so these lines show which facilities got
    // to start.
    std::fprintf(stderr, "init %s\n", name_.c_str());
    return {};
  }
  std::string name_;
};

TEST(HandedOver, TheCopyEndsWithStatusZeroInTheFacilitysStartUp) {
  // The child process runs the test binary afresh instead of going on from a fork, so threads
  // started by earlier tests cannot disturb it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto body = [] {
    auto owned = std::make_unique<HeadlessBackend>();
    owned->claim = webshell::InstanceClaim::handed_over;
    webshell::AppBuilder builder;
    // Facilities start in the order they are added: "before" may print, while "after" and the
    // setup step must not be reached.
    builder.facility(std::make_shared<Loud>("before"))
        .facility(std::make_shared<webshell::SingleInstance>([](auto&&...) {}))
        .facility(std::make_shared<Loud>("after"))
        .setup([](const webshell::AppHandle&) -> webshell::Status { std::abort(); });
    auto built = std::move(builder).build(context(), std::move(owned));
    // Reached only if the process did not end inside the build; the text and the abort then fail
    // both the pattern and the exit status.
    std::fprintf(stderr, "the build returned\n");
    std::abort();
  };
  // Anchored at both ends, so any further output, such as "init after", fails the test too.
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "^init before\n$");
}

}  // namespace
