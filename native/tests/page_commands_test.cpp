// The commands pages can call are declared once, where a facility or service registers them
// with its handler. What names them elsewhere must agree: the program's permission table and
// the page API's reference (the page scripts and their declarations are checked in a real
// page, see e2e_page_api_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "config/permission_table.hpp"
#include "support/headless_app.hpp"
#include "support/page_api_reference.hpp"

namespace {

using orvantis::testing::Names;
using orvantis::testing::read_reference;
using orvantis::testing::Reference;
using orvantis::testing::REFUSED_HEADING;

Names without(const Names& all, const Names& taken) {
  Names rest;
  std::set_difference(all.begin(), all.end(), taken.begin(), taken.end(), std::inserter(rest, rest.end()));
  return rest;
}

std::string listed(const Names& names) {
  std::string text;
  for (const std::string& name : names) text += "\n  " + name;
  return text;
}

TEST(PageCommands, TheGrantedAndTheDocumentedCommandsAreTheRegisteredOnes) {
  orvantis::testing::HeadlessApp program;
  const std::vector<std::string> names = program.handle().command_names();
  const Names registered(names.begin(), names.end());
  const std::vector<std::string> granted = orvantis::permitted_commands();
  const Names permitted(granted.begin(), granted.end());
  const Reference reference = read_reference();
  ASSERT_FALSE(registered.empty());
  ASSERT_FALSE(reference.refused.empty()) << "no section \"" << REFUSED_HEADING << "\"";

  EXPECT_TRUE(without(permitted, registered).empty())
      << "granted, but registered by nothing:" << listed(without(permitted, registered));
  EXPECT_TRUE(without(registered, reference.all).empty())
      << "registered, but missing from docs/page-api.md:" << listed(without(registered, reference.all));
  // What nothing registers may only be named as refused, and what is named so is.
  EXPECT_TRUE(without(without(reference.all, registered), reference.refused).empty())
      << "in docs/page-api.md, but registered by nothing:"
      << listed(without(without(reference.all, registered), reference.refused));
  EXPECT_TRUE(without(reference.refused, without(reference.refused, permitted)).empty())
      << "named as refused, but granted:" << listed(without(reference.refused, without(reference.refused, permitted)));
}

}  // namespace
