// The commands pages can call are declared once, where a facility or service registers them
// with its handler and its parameters. What names them elsewhere must agree: the program's
// permission table and the page API's reference, commands and arguments (the page scripts
// and their declarations are checked in a real page, see e2e_page_api_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "config/permission_table.hpp"
#include "support/headless_app.hpp"
#include "support/page_api_reference.hpp"
#include "webshell/app/commands.hpp"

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

// Parameters as the reference writes them: {"rid", "at?", "window?"}.
std::vector<std::string> written(const std::vector<webshell::Parameter>& parameters) {
  std::vector<std::string> names;
  for (const webshell::Parameter& p : parameters) names.push_back(p.name + (p.optional ? "?" : ""));
  return names;
}

TEST(PageCommands, TheGrantedAndTheDocumentedCommandsAreTheRegisteredOnes) {
  orvantis::testing::HeadlessApp program;
  const std::vector<webshell::CommandDeclaration> declared = program.handle().commands();
  Names registered;
  for (const auto& command : declared) registered.insert(command.wire_name);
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

  // Every command the reference's tables give arguments for takes those, as declared.
  ASSERT_FALSE(reference.arguments.empty());
  for (const auto& command : declared) {
    auto documented = reference.arguments.find(command.wire_name);
    if (documented == reference.arguments.end()) continue;
    EXPECT_EQ(documented->second, written(command.parameters))
        << command.wire_name << ": the arguments docs/page-api.md shows, and those its registration declares";
  }
  for (const auto& [name, arguments] : reference.arguments)
    EXPECT_TRUE(registered.contains(name))
        << name << " has arguments in docs/page-api.md, but nothing registers it";
}

}  // namespace
