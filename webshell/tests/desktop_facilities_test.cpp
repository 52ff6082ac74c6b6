// The dialog, opener and notification facilities on the headless backend: what a page's call
// asks of the desktop, and how the desktop's answers come back to the page.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "local_page_call.hpp"
#include "webshell/app/app.hpp"
#include "webshell/facilities/dialog.hpp"
#include "webshell/facilities/notification.hpp"
#include "webshell/facilities/opener.hpp"
#include "webshell/testing/headless_backend.hpp"

namespace {

using nlohmann::json;
using webshell::testing::AnswerSlot;
using webshell::testing::PageAnswer;
using webshell::testing::RecordingDesktop;

// 2x1 RGBA: opaque red, then blue at half alpha.
const std::vector<std::uint8_t> RGBA_PNG = {
    137, 80,  78,  71,  13,  10,  26,  10, 0,   0,   0,   13,  73, 72,  68,  82, 0,   0,
    0,   2,   0,   0,   0,   1,   8,   6,  0,   0,   0,   244, 34, 127, 138, 0,  0,   0,
    14,  73,  68,  65,  84,  120, 156, 99, 248, 207, 192, 0,   66, 13,  0,   15, 122, 3,
    126, 119, 233, 127, 151, 0,   0,   0,  0,   73,  69,  78,  68, 174, 66,  96, 130};

// Plays both the page and the desktop. A command from the page leaves a request in the recording
// desktop, the test answers that request as the user or a service would, and the page's answer is
// then read from the slot.
class DesktopFacilities : public ::testing::Test {
 protected:
  void SetUp() override {
    webshell::AppContext context;
    // Shows up again in the tests as the title of a message without one and as the sender of
    // notifications.
    context.package.name = "Sample";
    // The last member of each grant, 1, is the key under which the address scope below is stored.
    // A command missing from this list would be refused before it reached its facility.
    for (const char* command :
         {"plugin:dialog|message", "plugin:dialog|confirm", "plugin:dialog|open", "plugin:opener|open_url",
          "plugin:notification|notify", "plugin:notification|batch", "plugin:notification|remove_active"})
      context.permissions[command] = {
          {webshell::GrantContext::local(), {webshell::Glob::label("main")}, {}, 1}};
    context.url_scopes[1] = {
        {webshell::Glob::url_scope("https://example.com/*"), webshell::Glob::url_scope("mailto:*")},
        {webshell::Glob::url_scope("https://example.com/private/*")}};
    auto owned = std::make_unique<webshell::testing::HeadlessBackend>();
    // Kept for the tests because ownership passes to the application a few lines on. It must not
    // be used once `app` is gone.
    backend = owned.get();
    webshell::AppBuilder builder;
    builder.facility(std::make_shared<webshell::Dialog>())
        .facility(std::make_shared<webshell::Opener>())
        .facility(std::make_shared<webshell::Notifications>());
    app.emplace(std::move(builder).build(std::move(context), std::move(owned)).value());
    webshell::WindowOptions options;
    options.label = "main";
    ASSERT_TRUE(app->handle().create_window(options).ok());
  }

  // Records every request together with a function that answers it. Nothing is answered until a
  // test calls that function, so the order of the answers is the test's to choose.
  RecordingDesktop& desktop() { return backend->desktop_services; }

  // Returns without waiting for the answer, so that the test can look at the request and answer it
  // first.
  AnswerSlot send(const std::string& command, const json& args) {
    return webshell::testing::send_from_local_page(*backend, command, args);
  }
  PageAnswer answer(const AnswerSlot& slot, const std::string& command) {
    return webshell::testing::wait_for_answer(*backend, slot, command);
  }
  // Fits calls that are settled without the desktop, here the refusals. A call that opened a
  // dialog would wait for an answer that the test has no chance to give.
  PageAnswer call(const std::string& command, const json& args) {
    return answer(send(command, args), command);
  }

  webshell::testing::HeadlessBackend* backend = nullptr;
  std::optional<webshell::App> app;
};

TEST_F(DesktopFacilities, DialogsAskTheDesktopAndAnswerWithTheUsersChoice) {
  // Both calls are sent before either is answered, which shows that two dialogs can be open at
  // once and that each answer finds its own call.
  AnswerSlot message = send("plugin:dialog|message", {{"message", "Saved"}});
  AnswerSlot confirm = send("plugin:dialog|confirm", {{"title", "Delete"}, {"message", "Sure?"}});
  // Assertions, since the lines below index into both lists.
  ASSERT_EQ(desktop().messages.size(), 1u);
  ASSERT_EQ(desktop().questions.size(), 1u);
  EXPECT_EQ(desktop().messages[0].request.title, "Sample");  // the application's name without a title
  EXPECT_EQ(desktop().messages[0].request.message, "Saved");
  EXPECT_EQ(desktop().questions[0].request.title, "Delete");
  EXPECT_FALSE(*message) << "the page waits while the dialog is open";
  desktop().messages[0].answer();
  // Declining is an ordinary result: the page gets the value false, not an error.
  desktop().questions[0].answer(false);
  EXPECT_TRUE(answer(message, "message").ok);
  EXPECT_EQ(answer(confirm, "confirm").value, false);
}

TEST_F(DesktopFacilities, FileChoicesCarryTheFiltersAndComeBackInThePagesShape) {
  // What the page sends, what the user picks (nothing at all when cancelled) and the value the
  // page should see.
  struct Case {
    json args;
    std::optional<std::vector<std::string>> chosen;
    json expected;
  };
  const std::vector<std::string> two = {"/home/u/a.png", "/home/u/b.png"};
  // The shape follows "multiple": with it, both paths come back as a list; without it, only the
  // first comes back, as plain text. Cancelling and an empty choice both give null, so a page need
  // not tell an empty list apart.
  const Case cases[] = {
      {{{"multiple", true}}, two, json(two)},
      {json::object(), two, "/home/u/a.png"},   // one path where one may be chosen
      {json::object(), std::nullopt, nullptr},  // cancelled
      {{{"multiple", true}}, std::vector<std::string>{}, nullptr},
  };
  for (const Case& c : cases) {
    // Drops the request of the case before, so that index 0 is the dialog this case opens.
    desktop().file_choices.clear();
    AnswerSlot slot = send("plugin:dialog|open", c.args);
    ASSERT_EQ(desktop().file_choices.size(), 1u) << c.args.dump();
    desktop().file_choices[0].answer(c.chosen);
    EXPECT_EQ(answer(slot, "open").value, c.expected) << c.args.dump();
  }

  desktop().file_choices.clear();
  (void)send("plugin:dialog|open", {{"title", "Pick"},
                                    {"directory", true},
                                    {"defaultPath", "/tmp"},
                                    {"filters", {{{"name", "Pictures"}, {"extensions", {"png", "jpg"}}}}}});
  ASSERT_EQ(desktop().file_choices.size(), 1u);
  // A reference into the recorder's list, good only until the list is cleared further down.
  const webshell::platform::OpenDialog& asked = desktop().file_choices[0].request;
  EXPECT_EQ(asked.title, "Pick");
  EXPECT_TRUE(asked.directory);
  // Not sent in the call, so this checks the default: one choice only.
  EXPECT_FALSE(asked.multiple);
  EXPECT_EQ(asked.default_path, "/tmp");
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0].name, "Pictures");
  EXPECT_EQ(asked.filters[0].extensions, (std::vector<std::string>{"png", "jpg"}));

  // A call the dialog cannot be built from is refused by name, and no dialog opens.
  desktop().file_choices.clear();
  // Three faults at different depths: filters that are no list, a filter without extensions, and
  // an extension that is not text.
  for (const json& filters : {json("png"), json{{{"name", "x"}}}, json{{{"extensions", {1}}}}}) {
    PageAnswer refused = call("plugin:dialog|open", {{"filters", filters}});
    EXPECT_FALSE(refused.ok) << filters.dump();
    // The error must quote the argument's name, which tells the page's author which of the
    // arguments was wrong.
    EXPECT_NE(refused.error.find("\"filters\""), std::string::npos) << refused.error;
  }
  EXPECT_FALSE(call("plugin:dialog|message", json::object()).ok);
  // The lists were empty before these calls, so they would show a dialog opened in spite of the
  // refusal.
  EXPECT_TRUE(desktop().file_choices.empty());
  EXPECT_TRUE(desktop().messages.empty());
}

TEST_F(DesktopFacilities, TheOpenerOpensOnlyWhatTheScopeAllows) {
  // One address for each of the two allowed patterns, so that both are seen to let something
  // through.
  AnswerSlot opened = send("plugin:opener|open_url", {{"url", "https://example.com/help"}});
  AnswerSlot mail = send("plugin:opener|open_url", {{"url", "mailto:help@example.com"}});
  ASSERT_EQ(desktop().opened.size(), 2u);
  EXPECT_EQ(desktop().opened[0].request, "https://example.com/help");
  desktop().opened[0].answer({});
  // A failure reported by the desktop reaches the page with its text unchanged, as checked two
  // lines below.
  desktop().opened[1].answer(webshell::Error{"no program handles mailto"});
  EXPECT_TRUE(answer(opened, "open_url").ok);
  EXPECT_EQ(answer(mail, "open_url").error, "no program handles mailto");

  // In order: an address both allowed and denied, a host that no pattern covers, a scheme that no
  // pattern covers, and an allowed address with a program named to open it. The scope lets an
  // address through, not the choice of program, and the error then names both.
  const std::pair<json, std::string> refused[] = {
      {{{"url", "https://example.com/private/keys"}},
       "Not allowed to open url https://example.com/private/keys"},
      {{{"url", "https://elsewhere.org/"}}, "Not allowed to open url https://elsewhere.org/"},
      {{{"url", "file:///etc/passwd"}}, "Not allowed to open url file:///etc/passwd"},
      {{{"url", "https://example.com/help"}, {"with", "firefox"}},
       "Not allowed to open url https://example.com/help with firefox"},
  };
  for (const auto& [args, why] : refused)
    EXPECT_EQ(call("plugin:opener|open_url", args).error, why) << args.dump();
  EXPECT_FALSE(call("plugin:opener|open_url", {{"url", 7}}).ok);
  // Still the two from the start of the test, so none of the five refused calls added a request.
  EXPECT_EQ(desktop().opened.size(), 2u) << "a refused address reaches no program";
}

TEST_F(DesktopFacilities, NotificationsGoToTheServiceEscapedAndAnswerWithItsId) {
  // The body holds markup characters and the icon a local path, two things a page must not get to
  // pass on as they are.
  AnswerSlot slot =
      send("plugin:notification|notify",
           {{"options", {{"title", "Hello"}, {"body", "<a href='x'>5 & 6</a>"}, {"icon", "/etc/passwd"}}}});
  ASSERT_EQ(desktop().notifications.size(), 1u);
  const webshell::platform::Notification& shown = desktop().notifications[0].request;
  EXPECT_EQ(shown.app_name, "Sample");
  EXPECT_EQ(shown.title, "Hello");
  // Each special character is replaced once, the ampersand included: "5 & 6" becomes "5 &amp;amp;
  // 6" only if escaping ran twice, which this exact text rules out.
  EXPECT_EQ(shown.body, "&lt;a href=&#39;x&#39;&gt;5 &amp; 6&lt;/a&gt;");
  EXPECT_FALSE(shown.icon);
  EXPECT_TRUE(desktop().fetches.empty()) << "an icon that is no web address is no icon, never a path";
  // The number the service gives the notification is the value the page gets. Later calls and
  // events refer to the notification by it.
  desktop().notifications[0].answer(41u);
  EXPECT_EQ(answer(slot, "notify").value, 41);

  // The service failing is the page's answer.
  AnswerSlot failed = send("plugin:notification|notify", {{"options", {{"title", "x"}}}});
  // Index 1, because the first notification stays in the recorder after it is answered.
  desktop().notifications[1].answer(webshell::Error{"no notification service"});
  EXPECT_EQ(answer(failed, "notify").error, "no notification service");
}

TEST_F(DesktopFacilities, AnIconIsFetchedDecodedAndHandedOverAsPixels) {
  // Two notifications with web icons, one whose fetch will succeed and one whose fetch will fail,
  // both under way at the same time.
  AnswerSlot with_icon = send("plugin:notification|notify",
                              {{"options", {{"title", "a"}, {"icon", "https://example.com/i.png"}}}});
  AnswerSlot broken_icon = send("plugin:notification|notify",
                                {{"options", {{"title", "b"}, {"icon", "https://example.com/gone.png"}}}});
  ASSERT_EQ(desktop().fetches.size(), 2u);
  EXPECT_EQ(desktop().fetches[0].request.first, "https://example.com/i.png");
  // The fetch is limited to 1 MiB, so the size of an icon is bounded before any decoding.
  EXPECT_EQ(desktop().fetches[0].request.second.max_bytes, 1024u * 1024u);
  EXPECT_TRUE(desktop().notifications.empty()) << "the notification waits for its icon";

  // Answering a fetch sends its notification on at once: both are recorded by the next check, with
  // no posted work drained in between.
  desktop().fetches[0].answer(RGBA_PNG);
  desktop().fetches[1].answer(webshell::Error{"404"});
  ASSERT_EQ(desktop().notifications.size(), 2u);
  const auto& icon = desktop().notifications[0].request.icon;
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 2u);
  EXPECT_EQ(icon->height, 1u);
  // Two pixels of four bytes, red, green, blue, alpha: 255, 0, 0, 255 is the opaque red, and 0, 0,
  // 255, 128 the blue at half alpha.
  EXPECT_EQ(icon->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
  EXPECT_FALSE(desktop().notifications[1].request.icon) << "a failed fetch still shows the text";
  desktop().notifications[0].answer(1u);
  desktop().notifications[1].answer(2u);
  EXPECT_EQ(answer(with_icon, "notify").value, 1);
  EXPECT_EQ(answer(broken_icon, "notify").value, 2);
}

TEST_F(DesktopFacilities, OnlyTheShellsOwnNotificationsAreHeardAndClosed) {
  // Both events go into one list, so the comparison below checks their order as well as their
  // content.
  std::vector<json> heard;
  app->handle().listen("notification://actionPerformed",
                       [&](const json& payload) { heard.push_back(payload); });
  app->handle().listen("notification://closed", [&](const json& payload) { heard.push_back(payload); });
  AnswerSlot slot = send("plugin:notification|notify", {{"options", {{"title", "a"}}}});
  // From this answer on the shell knows 7 as its own. The reports below are sorted by that
  // knowledge.
  desktop().notifications[0].answer(7u);
  ASSERT_TRUE(answer(slot, "notify").ok);
  // The function through which the desktop reports on notifications. It has to be in place before
  // the test can call it.
  ASSERT_TRUE(desktop().report);

  using Report = webshell::platform::NotificationReport;
  desktop().report({Report::Kind::action, 8, "default", 0});  // another program's
  desktop().report({Report::Kind::action, 7, "default", 0});
  // The closing reason 2 reaches the page as the word "dismissed". This report also makes the
  // shell forget id 7.
  desktop().report({Report::Kind::closed, 7, "", 2});
  desktop().report({Report::Kind::closed, 7, "", 2});  // gone already
  // Four reports but two events: the one for the unknown id 8 and the second closing of 7 are
  // dropped.
  EXPECT_EQ(heard,
            (std::vector<json>{{{"id", 7}, {"actionId", "default"}}, {{"id", 7}, {"reason", "dismissed"}}}));

  // Closing: ids the shell did not hand out are refused without asking the service.
  AnswerSlot other = send("plugin:notification|notify", {{"options", {{"title", "b"}}}});
  // A second notification, still shown, so that closing can be tried with one id that is gone and
  // one that is current.
  desktop().notifications[1].answer(9u);
  ASSERT_TRUE(answer(other, "notify").ok);
  // Id 7 was handed out by the shell but closed above, so it counts as unknown now.
  EXPECT_EQ(call("plugin:notification|remove_active", {{"notifications", {7}}}).error,
            "there is no shown notification 7 of this application");
  EXPECT_TRUE(desktop().closed.empty());
  // An entry may be an object with an "id" as here, or a bare number as in the refused call above.
  AnswerSlot closing = send("plugin:notification|remove_active", {{"notifications", {{{"id", 9}}}}});
  ASSERT_EQ(desktop().closed.size(), 1u);
  // The service is asked for the number alone, whichever form the page used.
  EXPECT_EQ(desktop().closed[0].request, 9u);
  desktop().closed[0].answer({});
  EXPECT_TRUE(answer(closing, "remove_active").ok);
}

TEST_F(DesktopFacilities, ABatchChecksEveryEntryBeforeShowingAny) {
  // The first entry is good and the second is not. Showing entries while reading them would leave
  // the first on the screen although the call failed.
  EXPECT_FALSE(
      call("plugin:notification|batch", {{"notifications", {{{"title", "ok"}}, "not an object"}}}).ok);
  EXPECT_TRUE(desktop().notifications.empty());
  AnswerSlot slot =
      send("plugin:notification|batch", {{"notifications", {{{"title", "one"}}, {{"title", "two"}}}}});
  // Both requests go out together. The second does not wait for the first to be answered.
  ASSERT_EQ(desktop().notifications.size(), 2u);
  desktop().notifications[0].answer(1u);
  EXPECT_FALSE(*slot) << "the batch answers when every one is shown";
  desktop().notifications[1].answer(2u);
  EXPECT_TRUE(answer(slot, "batch").ok);
}

}  // namespace
