/*
 * Checks that SemVer::parse splits well-formed versions into their parts and throws
 * std::invalid_argument for malformed ones.
 */
#include "webshell/text/semver.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using webshell::SemVer;

TEST(SemVer, ParsesCoreAndOptionalParts) {
  EXPECT_EQ(SemVer::parse("0.1.0"), (SemVer{0, 1, 0, "", ""}));
  EXPECT_EQ(SemVer::parse("10.20.30-rc.1+build.5"), (SemVer{10, 20, 30, "rc.1", "build.5"}));
  EXPECT_EQ(SemVer::parse("1.0.0+exp.sha.5114f85").build, "exp.sha.5114f85");
  // The first hyphen ends the core; later hyphens belong to the pre-release.
  EXPECT_EQ(SemVer::parse("1.0.0-alpha-1.0-x").pre_release, "alpha-1.0-x");
  EXPECT_EQ(SemVer::parse("1.2.3-rc.1+b").to_string(), "1.2.3-rc.1+b");
}

TEST(SemVer, RejectsMalformedVersions) {
  // The last number exceeds a signed 64-bit integer and must be refused, not wrapped.
  for (const char* bad :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.x", "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b",
        "1.2.3-a_b", " 1.2.3", "-1.2.3", "1.2.99999999999999999999"}) {
    EXPECT_THROW(SemVer::parse(bad), std::invalid_argument) << bad;
  }
}
