// Page handlers registered through the notification service hear its events, and only
// those: the service's events are named "notification://<event>".
#include <gtest/gtest.h>

#include "local_page_call.hpp"
#include "webshell/facilities/notification.hpp"

namespace {

using nlohmann::json;

// Opens the page with the notification service installed and a grant for register_listener alone,
// so the tests can call that command and no other.
class NotificationListeners : public webshell::testing::LocalPageTest {
 protected:
  void SetUp() override {
    open_main_window({"plugin:notification|register_listener"},
                     {std::make_shared<webshell::Notifications>()});
  }
};

TEST_F(NotificationListeners, AHandlerHearsTheServicesEventOfThatName) {
  // The answer is the handler's own number, 5.
  EXPECT_EQ(ok("plugin:notification|register_listener", {{"event", "closed"}, {"handler", 5}}), 5);
  app->handle().emit("closed", nullptr);  // not the service's event
  app->handle().emit("notification://closed", {{"id", 3}, {"reason", "dismissed"}});
  // Posted work has to run before the scripts are counted. Exactly one script then shows that the
  // plain "closed" event did not reach the handler.
  backend->host().drain_posted_work();
  const auto& scripts = backend->windows.at(0)->bridge_scripts;
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("notification://closed"), std::string::npos) << scripts[0];
}

TEST_F(NotificationListeners, ArgumentsOfTheWrongShapeAreRefused) {
  // The text "5" is not converted to a number, and a missing handler gets the same message as one
  // of the wrong type. The last row has a valid handler, so its refusal comes from the empty event
  // name.
  const std::pair<json, std::string> table[] = {
      {{{"event", "closed"}, {"handler", "5"}}, "the argument \"handler\" must be a whole number"},
      {{{"event", "closed"}}, "the argument \"handler\" must be a whole number"},
      {{{"event", ""}, {"handler", 5}}, "the argument \"event\" must not be empty"},
  };
  for (const auto& [args, error] : table) {
    webshell::testing::PageAnswer a = call("plugin:notification|register_listener", args);
    EXPECT_FALSE(a.ok) << args.dump();
    EXPECT_EQ(a.error, error) << args.dump();
  }
}

}  // namespace
