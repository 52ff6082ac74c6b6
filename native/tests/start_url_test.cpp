/*
 * Checks how the start address is chosen: a usable value is parsed and taken, another falls back
 * to the default, and a default that does not parse ends the process. Some tests pass the value
 * directly; those on the fixture go through the environment variable.
 */
#include "window/start_url.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "build_settings.hpp"

namespace {

using orvantis::DEFAULT_START_URL;
using orvantis::resolve_start_url;

// Sets VELQ_DESKTOP_URL for one test and removes it afterwards.
class StartUrlVariable : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so no value leaks into the next test of this process.
  void TearDown() override { unsetenv(orvantis::START_URL_VARIABLE); }
  void set(const char* value) { setenv(orvantis::START_URL_VARIABLE, value, 1); }
};

TEST(StartUrl, DefaultIsTheDashboardOfTheProductServiceOverHttps) {
  auto url = webshell::Url::parse(DEFAULT_START_URL);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), std::string("https://") + orvantis::build_settings::PRODUCT_HOST + "/dashboard");
  EXPECT_EQ(url->host(), orvantis::build_settings::PRODUCT_HOST);
  EXPECT_EQ(url->path(), "/dashboard");
  EXPECT_FALSE(url->port() || url->query() || url->fragment());
}

TEST(StartUrl, UsableValuesAreTakenAndOthersFallBackToTheDefault) {
  const std::string fallback = webshell::Url::parse(DEFAULT_START_URL)->href();
  struct Case {
    const char* value;
    std::string href;
  };
  for (const Case& c : {
           // Hrefs are compared after parsing: surrounding spaces go, scheme and host become
           // lowercase, and an empty path becomes a slash, as in the LocalHost case.
           Case{"http://127.0.0.1:5173/dashboard", "http://127.0.0.1:5173/dashboard"},
           Case{" https://staging.example/dashboard ", "https://staging.example/dashboard"},
           Case{"HTTP://LocalHost:3000", "http://localhost:3000/"},
           Case{"localhost:5173", "localhost:5173"},  // scheme "localhost", opaque path "5173"
           Case{"", fallback},
           Case{"   ", fallback},
           Case{"/dashboard", fallback},
           Case{"https://", fallback},
           Case{"http://[::1", fallback},
       }) {
    EXPECT_EQ(resolve_start_url(c.value, DEFAULT_START_URL).href(), c.href) << '"' << c.value << '"';
  }
  // No value at all, as opposed to the empty string above, gives the default too.
  EXPECT_EQ(resolve_start_url(std::nullopt, DEFAULT_START_URL).href(), fallback);
}

TEST_F(StartUrlVariable, UnsetVariableGivesTheDefault) {
  // The variable may have been inherited from the environment the tests were started in.
  unsetenv(orvantis::START_URL_VARIABLE);
  EXPECT_EQ(resolve_start_url().href(), webshell::Url::parse(DEFAULT_START_URL)->href());
}

TEST_F(StartUrlVariable, VariableIsReadFromTheEnvironment) {
  set("http://localhost:3000/dashboard");
  EXPECT_EQ(resolve_start_url().href(), "http://localhost:3000/dashboard");
}

TEST_F(StartUrlVariable, NonUtf8ValueCountsAsAbsent) {
  // As a URL this would parse (with U+FFFD encoded in the path); the shell ignores it.
  set("http://localhost:3000/\xFF");
  EXPECT_EQ(resolve_start_url().href(), webshell::Url::parse(DEFAULT_START_URL)->href());
}

TEST(StartUrlDeathTest, UnparsableDefaultStopsTheProcess) {
  // EXPECT_EXIT runs the call in a child process, so the exit with 101 does not end the test
  // program.
  EXPECT_EXIT(resolve_start_url(std::nullopt, "dashboard"), ::testing::ExitedWithCode(101),
              "valid default url: relative URL without a base");
  // The given value has no scheme and is rejected first; the message is about the default tried
  // after it.
  EXPECT_EXIT(resolve_start_url("also not a url", "https://"), ::testing::ExitedWithCode(101),
              "valid default url: empty host");
}

}  // namespace
