// The application as a program sees it, on the headless backend: build order and failures,
// listeners, windows, the menu check and work handed to the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "webshell/app/app.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace {

using webshell::testing::HeadlessBackend;

// Writes each call it gets into a log owned by the test, so the order across several facilities
// can be compared. The log is held by reference and has to outlive the application.
struct Recorder : webshell::Facility {
  Recorder(std::string n, std::vector<std::string>& log, bool fails = false)
      : name_(std::move(n)), log_(log), fails_(fails) {}
  std::string_view name() const override { return name_; }
  webshell::Status init(const webshell::AppHandle&) override {
    // Logged before the failure is returned, so a facility that fails still leaves its entry.
    log_.push_back("init " + name_);
    if (fails_) return webshell::Error{"not today"};
    return {};
  }
  void on_run_event(const webshell::AppHandle&, const webshell::RunEvent& e) override {
    // The entry carries the position of the event's type in the RunEvent variant, not its name.
    log_.push_back(name_ + " saw event " + std::to_string(e.index()));
  }
  std::string name_;
  std::vector<std::string>& log_;
  bool fails_;
};

// Builds an application with an empty context. The builder is taken by value because building uses
// it up; callers pass {} for an empty one.
webshell::Result<webshell::App> build(webshell::AppBuilder builder, HeadlessBackend** out = nullptr) {
  auto backend = std::make_unique<HeadlessBackend>();
  // Read before the ownership moves on. The object keeps its address, so tests can look into the
  // backend for as long as its new owner keeps it.
  if (out) *out = backend.get();
  return std::move(builder).build({}, std::move(backend));
}

TEST(Build, FacilitiesStartInRegistrationOrderAndTheFirstFailureStops) {
  std::vector<std::string> log;
  webshell::AppBuilder builder;
  builder.facility(std::make_shared<Recorder>("first", log))
      .facility(std::make_shared<Recorder>("second", log, true))
      .facility(std::make_shared<Recorder>("third", log));
  auto app = build(std::move(builder));
  ASSERT_FALSE(app.ok());
  EXPECT_EQ(app.error().message, "the second facility failed to start: not today");
  // There is no "init third": the failure of the second facility ends the build before the third
  // is asked.
  EXPECT_EQ(log, (std::vector<std::string>{"init first", "init second"}));
}

TEST(Build, BackendFailureComesBack) {
  auto backend = std::make_unique<HeadlessBackend>();
  backend->fail_start = "no display";
  auto app = webshell::AppBuilder().build({}, std::move(backend));
  ASSERT_FALSE(app.ok());
  // The backend's message arrives as it is, without the prefix that a failing facility gets.
  EXPECT_EQ(app.error().message, "no display");
}

TEST(Listeners, EveryListenerOfTheNameInOrderUntilRemoved) {
  auto app = build({}).value();
  auto handle = app.handle();
  std::vector<std::string> got;
  auto first = handle.listen("ping", [&](const nlohmann::json& p) { got.push_back("1:" + p.dump()); });
  handle.listen("ping", [&](const nlohmann::json& p) { got.push_back("2:" + p.dump()); });
  handle.listen("pong", [&](const nlohmann::json&) { got.push_back("pong"); });
  EXPECT_TRUE(handle.emit("ping", {{"n", 1}}));
  handle.unlisten(first);
  EXPECT_TRUE(handle.emit("ping", nullptr));
  // An event nobody listens to is still a success.
  EXPECT_TRUE(handle.emit("nobody", nullptr));
  EXPECT_EQ(got, (std::vector<std::string>{"1:{\"n\":1}", "2:{\"n\":1}", "2:null"}));
}

TEST(Listeners, AListenerMayListenAgainWhileCalled) {
  auto app = build({}).value();
  auto handle = app.handle();
  int calls = 0;
  handle.listen("e", [&](const nlohmann::json&) {
    ++calls;
    // The inner listener is added while the event is being delivered and must wait for the next
    // one: were it called in the same round, calls would be 2.
    handle.listen("e", [&](const nlohmann::json&) { ++calls; });
  });
  EXPECT_TRUE(handle.emit("e", nullptr));
  EXPECT_EQ(calls, 1);
}

TEST(Windows, LabelsAreRequiredAndUnique) {
  HeadlessBackend* backend = nullptr;
  auto app = build({}, &backend).value();
  auto handle = app.handle();
  webshell::WindowOptions options;
  EXPECT_EQ(handle.create_window(options).error().message, "a window needs a label");
  options.label = "main";
  ASSERT_TRUE(handle.create_window(options).ok());
  EXPECT_FALSE(handle.create_window(options).ok());
  // The refused duplicate never became a second window in the backend.
  EXPECT_EQ(backend->windows.size(), 1u);
  EXPECT_TRUE(handle.get_window("main"));
  // Labels are compared with regard to case.
  EXPECT_FALSE(handle.get_window("Main"));
}

TEST(Windows, ADestroyedWindowIsNoLongerFound) {
  auto app = build({}).value();
  auto handle = app.handle();
  webshell::WindowOptions options;
  options.label = "main";
  ASSERT_TRUE(handle.create_window(options).ok());
  ASSERT_TRUE(handle.get_window("main")->request_close().ok());  // nobody prevents it
  EXPECT_FALSE(handle.get_window("main"));
}

TEST(Windows, MainThreadOnlyOperationsFailElsewhere) {
  auto app = build({}).value();
  auto handle = app.handle();
  std::string window_error;
  std::string menu_error;
  // The join comes before the strings are read, so the two threads never use them at the same
  // time.
  std::thread([&] {
    webshell::WindowOptions options;
    options.label = "main";
    window_error = handle.create_window(options).error().message;
    menu_error = handle.set_menu({}).error().message;
  }).join();
  EXPECT_EQ(window_error, "creating a window is possible on the main thread only");
  EXPECT_EQ(menu_error, "installing the menu is possible on the main thread only");
}

TEST(Menu, AnInvalidMenuLeavesTheOneBefore) {
  HeadlessBackend* backend = nullptr;
  auto app = build({}, &backend).value();
  auto item = webshell::custom_item("a", "A", true, std::nullopt).value();
  webshell::Menu good{{webshell::submenu("S", {item}).value()}};
  ASSERT_TRUE(app.handle().set_menu(good).ok());
  // A bare item at the top level is refused, while the same item inside a submenu was accepted
  // above. The backend must still hold the earlier menu.
  EXPECT_FALSE(app.handle().set_menu(webshell::Menu{{item}}).ok());
  EXPECT_EQ(backend->menu, good);
}

TEST(MainThread, WindowOperationsFromOtherThreadsRunOnTheLoop) {
  // In a child process: run() ends the process with the loop's exit code.
  auto body = [] {
    std::vector<std::string> log;
    HeadlessBackend* backend = nullptr;
    webshell::AppBuilder builder;
    builder.facility(std::make_shared<Recorder>("f", log)).setup([&](const webshell::AppHandle& app) {
      webshell::WindowOptions options;
      options.label = "main";
      if (auto w = app.create_window(options); !w.ok()) return webshell::Status(w.error());
      // The handle is copied into the thread, since the detached thread can outlive this setup
      // callback and its reference parameter.
      std::thread([app] {
        // Queued for the main thread; the loop carries them out in order, then quits.
        (void)app.get_window("main")->hide();
        (void)app.run_on_main_thread([app] { (void)app.get_window("main")->show(); });
        // Asked for last, so the hide and show queued before it are carried out before the loop
        // ends.
        app.exit(3);
      }).detach();
      return webshell::Status{};
    });
    auto app = build(std::move(builder), &backend).value();
    std::move(app).run([&](const webshell::AppHandle&, const webshell::RunEvent& e) {
      // Exit is the last chance to report, as run() does not return. The text goes to stderr
      // because that is what EXPECT_EXIT matches.
      if (std::holds_alternative<webshell::Exit>(e)) {
        std::string calls;
        for (const auto& c : backend->windows.at(0)->calls) calls += c + " ";
        std::fprintf(stderr, "calls: %s| log: %zu\n", calls.c_str(), log.size());
      }
    });
  };
  // This style starts the test program afresh for the child instead of only forking, which suits a
  // body that creates threads. It has to be set before EXPECT_EXIT.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // init, then the facility sees Ready and Exit before the handler: three entries.
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(3), "calls: hide show \\| log: 3");
}

}  // namespace
