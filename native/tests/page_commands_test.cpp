// The commands pages can call are declared once, where a facility or service registers them
// with its handler and its parameters. What names them elsewhere must agree: the program's
// permission table, the page API's reference (commands and arguments), the page scripts and
// their declarations, each step of "Adding a page command" in the README. The page scripts
// run here in Node.js, without a web engine; e2e_page_api_test.cpp holds them to the same in
// a real page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/permission_table.hpp"
#include "support/headless_app.hpp"
#include "support/page_api_reference.hpp"
#include "webshell/app/commands.hpp"

namespace {

using orvantis::testing::listed;
using orvantis::testing::Names;
using orvantis::testing::read_reference;
using orvantis::testing::Reference;
using orvantis::testing::REFUSED_HEADING;
using orvantis::testing::without;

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
      << "step 1 (register it): granted, but registered by nothing:"
      << listed(without(permitted, registered));
  const Names available = without(reference.all, reference.refused);
  EXPECT_TRUE(without(available, permitted).empty())
      << "step 2 (grant it): docs/page-api.md lists as available, but native/src/config/permission_table.cpp "
         "does not grant:"
      << listed(without(available, permitted));
  EXPECT_TRUE(without(registered, reference.all).empty())
      << "step 4 (document it): registered, but missing from docs/page-api.md:"
      << listed(without(registered, reference.all));
  // What nothing registers may only be named as refused, and what is named so is.
  EXPECT_TRUE(without(without(reference.all, registered), reference.refused).empty())
      << "step 1 (register it): in docs/page-api.md, but registered by nothing:"
      << listed(without(without(reference.all, registered), reference.refused));
  EXPECT_TRUE(without(reference.refused, without(reference.refused, permitted)).empty())
      << "step 4 (document it): named as refused, but granted:"
      << listed(without(reference.refused, without(reference.refused, permitted)));

  // Every command the reference's tables give arguments for takes those, as declared.
  ASSERT_FALSE(reference.arguments.empty());
  for (const auto& command : declared) {
    auto documented = reference.arguments.find(command.wire_name);
    if (documented == reference.arguments.end()) continue;
    EXPECT_EQ(documented->second, written(command.parameters))
        << "step 4 (document it): " << command.wire_name
        << ": the arguments docs/page-api.md shows, and those its registration declares";
  }
  for (const auto& [name, arguments] : reference.arguments)
    EXPECT_TRUE(registered.contains(name))
        << "step 1 (register it): " << name << " has arguments in docs/page-api.md, but nothing registers it";
}

// What support/page_scripts_offer.js reports of the page scripts: {members, called}.
nlohmann::json page_scripts_offer() {
  const std::string command =
      "node " VELQ_SOURCE_DIR "/native/tests/support/page_scripts_offer.js " VELQ_SOURCE_DIR
      "/webshell/js 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0;) out.append(chunk, n);
  const int status = ::pclose(pipe.release());
  if (status != 0)
    throw std::runtime_error(command + " failed (Node.js is installed by scripts/install-deps.sh):\n" + out);
  return nlohmann::json::parse(out);
}

TEST(PageCommands, ThePageScriptsOfferWhatTheDeclarationsDeclareAndCallOnlyDocumentedCommands) {
  orvantis::testing::expect_page_scripts_agree_with_the_docs(page_scripts_offer(), "the page scripts");
}

}  // namespace
